<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>vornik::text</name>
    <message>
        <source>Can&apos;t reach Vornik. Check your internet connection and try again.</source>
        <translation>No se puede conectar con Vornik. Compruebe su conexión a Internet e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The connection to Vornik was lost, so control stopped.</source>
        <translation>Se perdió la conexión con Vornik, así que el control se detuvo.</translation>
    </message>
    <message>
        <source>You didn&apos;t allow control. Nothing was changed.</source>
        <translation>No permitió el control. No se cambió nada.</translation>
    </message>
    <message>
        <source>You stopped control.</source>
        <translation>Usted detuvo el control.</translation>
    </message>
    <message>
        <source>Control didn&apos;t start: “Allow remote interaction” was off. Nothing was changed.</source>
        <translation>El control no se inició: «Permitir interacción remota» estaba desactivado. No se cambió nada.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t allow remote control, so control can&apos;t start. Nothing was changed.</source>
        <translation>Este escritorio no permite el control remoto, así que el control no puede iniciarse. No se cambió nada.</translation>
    </message>
    <message>
        <source>In the window that opened, switch on “Allow remote interaction”, then click “Share”. This window continues by itself once you have.</source>
        <translation>En la ventana que se abrió, active «Permitir interacción remota» y haga clic en «Compartir». Esta ventana continuará sola cuando lo haya hecho.</translation>
    </message>
    <message>
        <source>Connecting to Vornik…</source>
        <translation>Conectando con Vornik…</translation>
    </message>
    <message>
        <source>Enter the reference number</source>
        <translation>Introduzca el número de referencia</translation>
    </message>
    <message>
        <source>You&apos;ll find it on the Vornik page in your browser.</source>
        <translation>Lo encontrará en la página de Vornik en su navegador.</translation>
    </message>
    <message>
        <source>Reference number</source>
        <translation>Número de referencia</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Permitir</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>No permitir</translation>
    </message>
    <message>
        <source>One more step</source>
        <translation>Un paso más</translation>
    </message>
    <message>
        <source>macOS needs your permission. In &lt;b&gt;System Settings › Privacy &amp;amp; Security › Accessibility&lt;/b&gt;, turn on &lt;b&gt;Vornik Helper&lt;/b&gt;. This window continues by itself once it&apos;s on.</source>
        <translation>macOS necesita su permiso. En &lt;b&gt;Ajustes del Sistema › Privacidad y seguridad › Accesibilidad&lt;/b&gt;, active &lt;b&gt;Vornik Helper&lt;/b&gt;. Esta ventana continuará sola cuando esté activado.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Abrir Ajustes del Sistema</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>Esperando…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Iniciando…</translation>
    </message>
    <message>
        <source>Stop control</source>
        <translation>Detener el control</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Reintentar</translation>
    </message>
    <message numerus="yes">
        <source>The reference number has %Ln digits.</source>
        <translation>
            <numerusform>El número de referencia tiene %Ln dígito.</numerusform>
            <numerusform>El número de referencia tiene %Ln dígitos.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 stopped controlling this computer.</source>
        <translation>%1 dejó de controlar este ordenador.</translation>
    </message>
    <message>
        <source>%1 stopped controlling this Mac.</source>
        <translation>%1 dejó de controlar este Mac.</translation>
    </message>
    <message>
        <source>Screen sharing ended, so control stopped.</source>
        <translation>Se dejó de compartir la pantalla, así que el control se detuvo.</translation>
    </message>
    <message>
        <source>The Vornik session ended.</source>
        <translation>La sesión de Vornik terminó.</translation>
    </message>
    <message>
        <source>Control ended.</source>
        <translation>El control terminó.</translation>
    </message>
    <message>
        <source>Windows doesn&apos;t let %1 control programs that run as administrator. To go on, click another window, or close that program.</source>
        <translation>Windows no permite que %1 controle programas que se ejecutan como administrador. Para continuar, haga clic en otra ventana o cierre ese programa.</translation>
    </message>
    <message>
        <source>%1 wants to control this computer</source>
        <translation>%1 quiere controlar este ordenador</translation>
    </message>
    <message>
        <source>%1 wants to control this Mac</source>
        <translation>%1 quiere controlar este Mac</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this computer until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 podrá mover su ratón y escribir en este ordenador hasta que usted lo detenga. Sesión para %2, número de referencia %3.</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this Mac until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 podrá mover su ratón y escribir en este Mac hasta que usted lo detenga. Sesión para %2, número de referencia %3.</translation>
    </message>
    <message>
        <source>%1 is controlling this computer</source>
        <translation>%1 está controlando este ordenador</translation>
    </message>
    <message>
        <source>%1 is controlling this Mac</source>
        <translation>%1 está controlando este Mac</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time.</source>
        <translation>Haga clic en Detener el control, o cierre esta ventana, para detenerlo en cualquier momento.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the %1.</source>
        <translation>Haga clic en Detener el control, o cierre esta ventana, para detenerlo en cualquier momento. Se controla: %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the main display.</source>
        <translation>Haga clic en Detener el control, o cierre esta ventana, para detenerlo en cualquier momento. Se controla la pantalla principal.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the display %1.</source>
        <translation>Haga clic en Detener el control, o cierre esta ventana, para detenerlo en cualquier momento. Se controla la pantalla de %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, once it is found.</source>
        <translation>Haga clic en Detener el control, o cierre esta ventana, para detenerlo en cualquier momento. Se controlará la pantalla compartida en cuanto se encuentre.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, which could not be found, so no input goes through.</source>
        <translation>Haga clic en Detener el control, o cierre esta ventana, para detenerlo en cualquier momento. No se encontró la pantalla compartida, así que no llega ninguna entrada.</translation>
    </message>
</context>
</TS>
