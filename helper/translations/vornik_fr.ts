<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>vornik::text</name>
    <message>
        <source>Can&apos;t reach Vornik. Check your internet connection and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to Vornik was lost, so control stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You didn&apos;t allow control. Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You stopped control.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control didn&apos;t start: “Allow remote interaction” was off. Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t allow remote control, so control can&apos;t start. Nothing was changed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the window that opened, switch on “Allow remote interaction”, then click “Share”. This window continues by itself once you have.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to Vornik…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the reference number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You&apos;ll find it on the Vornik page in your browser.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reference number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One more step</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>macOS needs your permission. In &lt;b&gt;System Settings › Privacy &amp;amp; Security › Accessibility&lt;/b&gt;, turn on &lt;b&gt;Vornik Helper&lt;/b&gt;. This window continues by itself once it&apos;s on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The reference number has %n digits.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 stopped controlling this computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 stopped controlling this Mac.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen sharing ended, so control stopped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Vornik session ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows doesn&apos;t let %1 control programs that run as administrator. To go on, click another window, or close that program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 wants to control this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 wants to control this Mac</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this computer until you stop it. Session for %2, reference number %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this Mac until you stop it. Session for %2, reference number %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is controlling this computer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is controlling this Mac</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
