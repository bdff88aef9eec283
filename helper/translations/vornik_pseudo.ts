<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en">
<context>
    <name>vornik::text</name>
    <message>
        <source>Can't reach Vornik. Check your internet connection and try again.</source>
        <translation>[Çåñ't ŕéåçh Vöŕñîk. Çhéçk ýöüŕ îñtéŕñét çöññéçtîöñ åñd tŕý ågåîñ. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋ]</translation>
    </message>
    <message>
        <source>The connection to Vornik was lost, so control stopped.</source>
        <translation>[Thé çöññéçtîöñ tö Vöŕñîk wås löst, sö çöñtŕöl stöppéd. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>You didn't allow control. Nothing was changed.</source>
        <translation>[Yöü dîdñ't ållöw çöñtŕöl. Ñöthîñg wås çhåñgéd. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋ]</translation>
    </message>
    <message>
        <source>You stopped control.</source>
        <translation>[Yöü stöppéd çöñtŕöl. ẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Control didn't start: “Allow remote interaction” was off. Nothing was changed.</source>
        <translation>[Çöñtŕöl dîdñ't ståŕt: “Ållöw ŕémöté îñtéŕåçtîöñ” wås öff. Ñöthîñg wås çhåñgéd. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋ]</translation>
    </message>
    <message>
        <source>This desktop doesn't allow remote control, so control can't start. Nothing was changed.</source>
        <translation>[Thîs désktöp döésñ't ållöw ŕémöté çöñtŕöl, sö çöñtŕöl çåñ't ståŕt. Ñöthîñg wås çhåñgéd. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋ]</translation>
    </message>
    <message>
        <source>In the window that opened, switch on “Allow remote interaction”, then click “Share”. This window continues by itself once you have.</source>
        <translation>[Îñ thé wîñdöw thåt öpéñéd, swîtçh öñ “Ållöw ŕémöté îñtéŕåçtîöñ”, théñ çlîçk “Šhåŕé”. Thîs wîñdöw çöñtîñüés bý îtsélf öñçé ýöü håvé. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋ]</translation>
    </message>
    <message>
        <source>Connecting to Vornik…</source>
        <translation>[Çöññéçtîñg tö Vöŕñîk… ẋẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Enter the reference number</source>
        <translation>[Éñtéŕ thé ŕéféŕéñçé ñümbéŕ ẋẋẋẋẋẋ ẋ]</translation>
    </message>
    <message>
        <source>You'll find it on the Vornik page in your browser.</source>
        <translation>[Yöü'll fîñd ît öñ thé Vöŕñîk pågé îñ ýöüŕ bŕöwséŕ. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋ]</translation>
    </message>
    <message>
        <source>Reference number</source>
        <translation>[Réféŕéñçé ñümbéŕ ẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>[Çöñtîñüé ẋ]</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>[Ållöw ẋ]</translation>
    </message>
    <message>
        <source>Don't Allow</source>
        <translation>[Döñ't Ållöw ẋẋ]</translation>
    </message>
    <message>
        <source>One more step</source>
        <translation>[Öñé möŕé stép ẋẋẋ]</translation>
    </message>
    <message>
        <source>macOS needs your permission. In &lt;b&gt;System Settings › Privacy &amp;amp; Security › Accessibility&lt;/b&gt;, turn on &lt;b&gt;Vornik Helper&lt;/b&gt;. This window continues by itself once it's on.</source>
        <translation>[måçÖŠ ñééds ýöüŕ péŕmîssîöñ. Îñ &lt;b&gt;Šýstém Šéttîñgs › Pŕîvåçý &amp;amp; Šéçüŕîtý › Åççéssîbîlîtý&lt;/b&gt;, tüŕñ öñ &lt;b&gt;Vöŕñîk Hélpéŕ&lt;/b&gt;. Thîs wîñdöw çöñtîñüés bý îtsélf öñçé ît's öñ. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋ]</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>[Öpéñ Šýstém Šéttîñgs ẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>[Wåîtîñg… ẋ]</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>[Štåŕtîñg… ẋ]</translation>
    </message>
    <message>
        <source>Stop control</source>
        <translation>[Štöp çöñtŕöl ẋẋ]</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>[Qüît ẋ]</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>[Tŕý ågåîñ ẋ]</translation>
    </message>
    <message numerus="yes">
        <source>The reference number has %Ln digits.</source>
        <translation>
            <numerusform>[Thé ŕéféŕéñçé ñümbéŕ hås %Ln dîgîts. ẋẋẋẋẋẋ ẋẋẋẋ]</numerusform>
            <numerusform>[Thé ŕéféŕéñçé ñümbéŕ hås %Ln dîgîts. ẋẋẋẋẋẋ ẋẋẋẋ]</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 stopped controlling this computer.</source>
        <translation>[%1 stöppéd çöñtŕöllîñg thîs çömpütéŕ. ẋẋẋẋẋẋ ẋẋẋẋ]</translation>
    </message>
    <message>
        <source>%1 stopped controlling this Mac.</source>
        <translation>[%1 stöppéd çöñtŕöllîñg thîs Måç. ẋẋẋẋẋẋ ẋẋ]</translation>
    </message>
    <message>
        <source>Screen sharing ended, so control stopped.</source>
        <translation>[Šçŕééñ shåŕîñg éñdéd, sö çöñtŕöl stöppéd. ẋẋẋẋẋẋ ẋẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>The Vornik session ended.</source>
        <translation>[Thé Vöŕñîk séssîöñ éñdéd. ẋẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Control ended.</source>
        <translation>[Çöñtŕöl éñdéd. ẋẋẋ]</translation>
    </message>
    <message>
        <source>Windows doesn't let %1 control programs that run as administrator. To go on, click another window, or close that program.</source>
        <translation>[Wîñdöws döésñ't lét %1 çöñtŕöl pŕögŕåms thåt ŕüñ ås ådmîñîstŕåtöŕ. Tö gö öñ, çlîçk åñöthéŕ wîñdöw, öŕ çlösé thåt pŕögŕåm. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋ]</translation>
    </message>
    <message>
        <source>%1 wants to control this computer</source>
        <translation>[%1 wåñts tö çöñtŕöl thîs çömpütéŕ ẋẋẋẋẋẋ ẋẋẋ]</translation>
    </message>
    <message>
        <source>%1 wants to control this Mac</source>
        <translation>[%1 wåñts tö çöñtŕöl thîs Måç ẋẋẋẋẋẋ ẋ]</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this computer until you stop it. Session for %2, reference number %3.</source>
        <translation>[%1 wîll bé åblé tö mövé ýöüŕ möüsé åñd týpé öñ thîs çömpütéŕ üñtîl ýöü stöp ît. Šéssîöñ föŕ %2, ŕéféŕéñçé ñümbéŕ %3. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this Mac until you stop it. Session for %2, reference number %3.</source>
        <translation>[%1 wîll bé åblé tö mövé ýöüŕ möüsé åñd týpé öñ thîs Måç üñtîl ýöü stöp ît. Šéssîöñ föŕ %2, ŕéféŕéñçé ñümbéŕ %3. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋ]</translation>
    </message>
    <message>
        <source>%1 is controlling this computer</source>
        <translation>[%1 îs çöñtŕöllîñg thîs çömpütéŕ ẋẋẋẋẋẋ ẋẋ]</translation>
    </message>
    <message>
        <source>%1 is controlling this Mac</source>
        <translation>[%1 îs çöñtŕöllîñg thîs Måç ẋẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time.</source>
        <translation>[Çlîçk Štöp çöñtŕöl, öŕ çlösé thîs wîñdöw, tö stöp åt åñý tîmé. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋ]</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the %1.</source>
        <translation>[Çlîçk Štöp çöñtŕöl, öŕ çlösé thîs wîñdöw, tö stöp åt åñý tîmé. Çöñtŕöllîñg thé %1. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋ]</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the main display.</source>
        <translation>[Çlîçk Štöp çöñtŕöl, öŕ çlösé thîs wîñdöw, tö stöp åt åñý tîmé. Çöñtŕöllîñg thé måîñ dîsplåý. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the display %1.</source>
        <translation>[Çlîçk Štöp çöñtŕöl, öŕ çlösé thîs wîñdöw, tö stöp åt åñý tîmé. Çöñtŕöllîñg thé dîsplåý %1. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, once it is found.</source>
        <translation>[Çlîçk Štöp çöñtŕöl, öŕ çlösé thîs wîñdöw, tö stöp åt åñý tîmé. Çöñtŕöllîñg thé shåŕéd dîsplåý, öñçé ît îs föüñd. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ]</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, which could not be found, so no input goes through.</source>
        <translation>[Çlîçk Štöp çöñtŕöl, öŕ çlösé thîs wîñdöw, tö stöp åt åñý tîmé. Çöñtŕöllîñg thé shåŕéd dîsplåý, whîçh çöüld ñöt bé föüñd, sö ñö îñpüt göés thŕöügh. ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ ẋẋẋẋẋẋ]</translation>
    </message>
</context>
</TS>