<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>vornik::text</name>
    <message>
        <source>Can&apos;t reach Vornik. Check your internet connection and try again.</source>
        <translation>Nie można połączyć się z Vornik. Sprawdź połączenie z internetem i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>The connection to Vornik was lost, so control stopped.</source>
        <translation>Połączenie z Vornik zostało utracone, więc sterowanie zatrzymano.</translation>
    </message>
    <message>
        <source>You didn&apos;t allow control. Nothing was changed.</source>
        <translation>Nie zezwolono na sterowanie. Niczego nie zmieniono.</translation>
    </message>
    <message>
        <source>You stopped control.</source>
        <translation>Zatrzymano sterowanie.</translation>
    </message>
    <message>
        <source>Control didn&apos;t start: “Allow remote interaction” was off. Nothing was changed.</source>
        <translation>Sterowanie nie rozpoczęło się: „Zezwól na zdalną interakcję” było wyłączone. Niczego nie zmieniono.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t allow remote control, so control can&apos;t start. Nothing was changed.</source>
        <translation>To środowisko nie pozwala na zdalne sterowanie, więc sterowanie nie może się rozpocząć. Niczego nie zmieniono.</translation>
    </message>
    <message>
        <source>In the window that opened, switch on “Allow remote interaction”, then click “Share”. This window continues by itself once you have.</source>
        <translation>W otwartym oknie włącz „Zezwól na zdalną interakcję”, a potem kliknij „Udostępnij”. Potem to okno przejdzie dalej samo.</translation>
    </message>
    <message>
        <source>Connecting to Vornik…</source>
        <translation>Łączenie z Vornik…</translation>
    </message>
    <message>
        <source>Enter the reference number</source>
        <translation>Wpisz numer referencyjny</translation>
    </message>
    <message>
        <source>You&apos;ll find it on the Vornik page in your browser.</source>
        <translation>Znajdziesz go na stronie Vornik w przeglądarce.</translation>
    </message>
    <message>
        <source>Reference number</source>
        <translation>Numer referencyjny</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Dalej</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Zezwól</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>Nie zezwalaj</translation>
    </message>
    <message>
        <source>One more step</source>
        <translation>Jeszcze jeden krok</translation>
    </message>
    <message>
        <source>macOS needs your permission. In &lt;b&gt;System Settings › Privacy &amp;amp; Security › Accessibility&lt;/b&gt;, turn on &lt;b&gt;Vornik Helper&lt;/b&gt;. This window continues by itself once it&apos;s on.</source>
        <translation>macOS potrzebuje Twojej zgody. W &lt;b&gt;Ustawienia systemowe › Prywatność i ochrona › Dostępność&lt;/b&gt; włącz &lt;b&gt;Vornik Helper&lt;/b&gt;. Potem to okno przejdzie dalej samo.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Otwórz Ustawienia systemowe</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>Oczekiwanie…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Uruchamianie…</translation>
    </message>
    <message>
        <source>Stop control</source>
        <translation>Zatrzymaj sterowanie</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Zakończ</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Spróbuj ponownie</translation>
    </message>
    <message numerus="yes">
        <source>The reference number has %Ln digits.</source>
        <translation>
            <numerusform>Numer referencyjny ma %Ln cyfrę.</numerusform>
            <numerusform>Numer referencyjny ma %Ln cyfry.</numerusform>
            <numerusform>Numer referencyjny ma %Ln cyfr.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 stopped controlling this computer.</source>
        <translation>%1 przestał(a) sterować tym komputerem.</translation>
    </message>
    <message>
        <source>%1 stopped controlling this Mac.</source>
        <translation>%1 przestał(a) sterować tym Makiem.</translation>
    </message>
    <message>
        <source>Screen sharing ended, so control stopped.</source>
        <translation>Udostępnianie ekranu zakończyło się, więc sterowanie zatrzymano.</translation>
    </message>
    <message>
        <source>The Vornik session ended.</source>
        <translation>Sesja Vornik zakończyła się.</translation>
    </message>
    <message>
        <source>Control ended.</source>
        <translation>Sterowanie zakończone.</translation>
    </message>
    <message>
        <source>Windows doesn&apos;t let %1 control programs that run as administrator. To go on, click another window, or close that program.</source>
        <translation>Windows nie pozwala, aby %1 sterował(a) programami uruchomionymi jako administrator. Aby kontynuować, kliknij inne okno albo zamknij ten program.</translation>
    </message>
    <message>
        <source>%1 wants to control this computer</source>
        <translation>%1 chce sterować tym komputerem</translation>
    </message>
    <message>
        <source>%1 wants to control this Mac</source>
        <translation>%1 chce sterować tym Makiem</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this computer until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 będzie mógł (mogła) poruszać Twoją myszą i pisać na tym komputerze, dopóki tego nie zatrzymasz. Sesja dla: %2, numer referencyjny %3.</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this Mac until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 będzie mógł (mogła) poruszać Twoją myszą i pisać na tym Macu, dopóki tego nie zatrzymasz. Sesja dla: %2, numer referencyjny %3.</translation>
    </message>
    <message>
        <source>%1 is controlling this computer</source>
        <translation>%1 steruje tym komputerem</translation>
    </message>
    <message>
        <source>%1 is controlling this Mac</source>
        <translation>%1 steruje tym Makiem</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time.</source>
        <translation>Kliknij Zatrzymaj sterowanie lub zamknij to okno, aby w każdej chwili przerwać.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the %1.</source>
        <translation>Kliknij Zatrzymaj sterowanie lub zamknij to okno, aby w każdej chwili przerwać. Sterowany ekran: %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the main display.</source>
        <translation>Kliknij Zatrzymaj sterowanie lub zamknij to okno, aby w każdej chwili przerwać. Sterowany ekran: ekran główny.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the display %1.</source>
        <translation>Kliknij Zatrzymaj sterowanie lub zamknij to okno, aby w każdej chwili przerwać. Sterowany ekran: ekran %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, once it is found.</source>
        <translation>Kliknij Zatrzymaj sterowanie lub zamknij to okno, aby w każdej chwili przerwać. Sterowany ekran: udostępniony ekran, gdy tylko zostanie odnaleziony.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, which could not be found, so no input goes through.</source>
        <translation>Kliknij Zatrzymaj sterowanie lub zamknij to okno, aby w każdej chwili przerwać. Nie odnaleziono udostępnionego ekranu, więc żadne sterowanie nie dociera.</translation>
    </message>
</context>
</TS>
