<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>vornik::text</name>
    <message>
        <source>Can&apos;t reach Vornik. Check your internet connection and try again.</source>
        <translation>Vornik ist nicht erreichbar. Prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The connection to Vornik was lost, so control stopped.</source>
        <translation>Die Verbindung zu Vornik ist abgebrochen, daher wurde die Steuerung beendet.</translation>
    </message>
    <message>
        <source>You didn&apos;t allow control. Nothing was changed.</source>
        <translation>Sie haben die Steuerung nicht erlaubt. Es wurde nichts verändert.</translation>
    </message>
    <message>
        <source>You stopped control.</source>
        <translation>Sie haben die Steuerung beendet.</translation>
    </message>
    <message>
        <source>Control didn&apos;t start: “Allow remote interaction” was off. Nothing was changed.</source>
        <translation>Die Steuerung wurde nicht gestartet: „Fernsteuerung erlauben“ war aus. Es wurde nichts verändert.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t allow remote control, so control can&apos;t start. Nothing was changed.</source>
        <translation>Diese Arbeitsumgebung erlaubt keine Fernsteuerung, daher kann die Steuerung nicht starten. Es wurde nichts verändert.</translation>
    </message>
    <message>
        <source>In the window that opened, switch on “Allow remote interaction”, then click “Share”. This window continues by itself once you have.</source>
        <translation>Schalten Sie im geöffneten Fenster „Fernsteuerung erlauben“ ein und klicken Sie dann auf „Teilen“. Danach geht es in diesem Fenster von selbst weiter.</translation>
    </message>
    <message>
        <source>Connecting to Vornik…</source>
        <translation>Verbindung zu Vornik wird hergestellt …</translation>
    </message>
    <message>
        <source>Enter the reference number</source>
        <translation>Geben Sie die Referenznummer ein</translation>
    </message>
    <message>
        <source>You&apos;ll find it on the Vornik page in your browser.</source>
        <translation>Sie finden sie auf der Vornik-Seite in Ihrem Browser.</translation>
    </message>
    <message>
        <source>Reference number</source>
        <translation>Referenznummer</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Erlauben</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>Nicht erlauben</translation>
    </message>
    <message>
        <source>One more step</source>
        <translation>Noch ein Schritt</translation>
    </message>
    <message>
        <source>macOS needs your permission. In &lt;b&gt;System Settings › Privacy &amp;amp; Security › Accessibility&lt;/b&gt;, turn on &lt;b&gt;Vornik Helper&lt;/b&gt;. This window continues by itself once it&apos;s on.</source>
        <translation>macOS braucht Ihre Erlaubnis. Schalten Sie in &lt;b&gt;Systemeinstellungen › Datenschutz &amp;amp; Sicherheit › Bedienungshilfen&lt;/b&gt; &lt;b&gt;Vornik Helper&lt;/b&gt; ein. Danach geht es in diesem Fenster von selbst weiter.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Systemeinstellungen öffnen</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>Warten …</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Wird gestartet …</translation>
    </message>
    <message>
        <source>Stop control</source>
        <translation>Steuerung beenden</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message numerus="yes">
        <source>The reference number has %Ln digits.</source>
        <translation>
            <numerusform>Die Referenznummer hat %Ln Ziffer.</numerusform>
            <numerusform>Die Referenznummer hat %Ln Ziffern.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 stopped controlling this computer.</source>
        <translation>%1 hat die Steuerung dieses Computers beendet.</translation>
    </message>
    <message>
        <source>%1 stopped controlling this Mac.</source>
        <translation>%1 hat die Steuerung dieses Mac beendet.</translation>
    </message>
    <message>
        <source>Screen sharing ended, so control stopped.</source>
        <translation>Die Bildschirmfreigabe wurde beendet, daher wurde die Steuerung beendet.</translation>
    </message>
    <message>
        <source>The Vornik session ended.</source>
        <translation>Die Vornik-Sitzung ist beendet.</translation>
    </message>
    <message>
        <source>Control ended.</source>
        <translation>Die Steuerung ist beendet.</translation>
    </message>
    <message>
        <source>Windows doesn&apos;t let %1 control programs that run as administrator. To go on, click another window, or close that program.</source>
        <translation>Windows lässt %1 keine Programme steuern, die als Administrator laufen. Um fortzufahren, klicken Sie auf ein anderes Fenster oder schließen Sie dieses Programm.</translation>
    </message>
    <message>
        <source>%1 wants to control this computer</source>
        <translation>%1 möchte diesen Computer steuern</translation>
    </message>
    <message>
        <source>%1 wants to control this Mac</source>
        <translation>%1 möchte diesen Mac steuern</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this computer until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 kann Ihre Maus bewegen und auf diesem Computer tippen, bis Sie es beenden. Sitzung für %2, Referenznummer %3.</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this Mac until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 kann Ihre Maus bewegen und auf diesem Mac tippen, bis Sie es beenden. Sitzung für %2, Referenznummer %3.</translation>
    </message>
    <message>
        <source>%1 is controlling this computer</source>
        <translation>%1 steuert diesen Computer</translation>
    </message>
    <message>
        <source>%1 is controlling this Mac</source>
        <translation>%1 steuert diesen Mac</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time.</source>
        <translation>Klicken Sie auf „Steuerung beenden“ oder schließen Sie dieses Fenster, um jederzeit aufzuhören.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the %1.</source>
        <translation>Klicken Sie auf „Steuerung beenden“ oder schließen Sie dieses Fenster, um jederzeit aufzuhören. Gesteuert wird: %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the main display.</source>
        <translation>Klicken Sie auf „Steuerung beenden“ oder schließen Sie dieses Fenster, um jederzeit aufzuhören. Gesteuert wird der Hauptbildschirm.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the display %1.</source>
        <translation>Klicken Sie auf „Steuerung beenden“ oder schließen Sie dieses Fenster, um jederzeit aufzuhören. Gesteuert wird der Bildschirm mit %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, once it is found.</source>
        <translation>Klicken Sie auf „Steuerung beenden“ oder schließen Sie dieses Fenster, um jederzeit aufzuhören. Gesteuert wird der freigegebene Bildschirm, sobald er gefunden ist.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, which could not be found, so no input goes through.</source>
        <translation>Klicken Sie auf „Steuerung beenden“ oder schließen Sie dieses Fenster, um jederzeit aufzuhören. Der freigegebene Bildschirm wurde nicht gefunden, daher kommt keine Eingabe an.</translation>
    </message>
</context>
</TS>
