<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>vornik::text</name>
    <message>
        <source>Can&apos;t reach Vornik. Check your internet connection and try again.</source>
        <translation>Não foi possível acessar o Vornik. Verifique sua conexão com a internet e tente novamente.</translation>
    </message>
    <message>
        <source>The connection to Vornik was lost, so control stopped.</source>
        <translation>A conexão com o Vornik foi perdida, então o controle parou.</translation>
    </message>
    <message>
        <source>You didn&apos;t allow control. Nothing was changed.</source>
        <translation>Você não permitiu o controle. Nada foi alterado.</translation>
    </message>
    <message>
        <source>You stopped control.</source>
        <translation>Você parou o controle.</translation>
    </message>
    <message>
        <source>Control didn&apos;t start: “Allow remote interaction” was off. Nothing was changed.</source>
        <translation>O controle não começou: “Permitir interação remota” estava desligado. Nada foi alterado.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t allow remote control, so control can&apos;t start. Nothing was changed.</source>
        <translation>Esta área de trabalho não permite controle remoto, então o controle não pode começar. Nada foi alterado.</translation>
    </message>
    <message>
        <source>In the window that opened, switch on “Allow remote interaction”, then click “Share”. This window continues by itself once you have.</source>
        <translation>Na janela que se abriu, ligue “Permitir interação remota” e clique em “Compartilhar”. Esta janela continua sozinha depois disso.</translation>
    </message>
    <message>
        <source>Connecting to Vornik…</source>
        <translation>Conectando ao Vornik…</translation>
    </message>
    <message>
        <source>Enter the reference number</source>
        <translation>Digite o número de referência</translation>
    </message>
    <message>
        <source>You&apos;ll find it on the Vornik page in your browser.</source>
        <translation>Você o encontra na página do Vornik no seu navegador.</translation>
    </message>
    <message>
        <source>Reference number</source>
        <translation>Número de referência</translation>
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
        <translation>Não permitir</translation>
    </message>
    <message>
        <source>One more step</source>
        <translation>Mais um passo</translation>
    </message>
    <message>
        <source>macOS needs your permission. In &lt;b&gt;System Settings › Privacy &amp;amp; Security › Accessibility&lt;/b&gt;, turn on &lt;b&gt;Vornik Helper&lt;/b&gt;. This window continues by itself once it&apos;s on.</source>
        <translation>O macOS precisa da sua permissão. Em &lt;b&gt;Ajustes do Sistema › Privacidade e Segurança › Acessibilidade&lt;/b&gt;, ative &lt;b&gt;Vornik Helper&lt;/b&gt;. Esta janela continua sozinha quando estiver ativado.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Abrir Ajustes do Sistema</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>Aguardando…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Iniciando…</translation>
    </message>
    <message>
        <source>Stop control</source>
        <translation>Parar o controle</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Tentar novamente</translation>
    </message>
    <message numerus="yes">
        <source>The reference number has %Ln digits.</source>
        <translation>
            <numerusform>O número de referência tem %Ln dígito.</numerusform>
            <numerusform>O número de referência tem %Ln dígitos.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 stopped controlling this computer.</source>
        <translation>%1 parou de controlar este computador.</translation>
    </message>
    <message>
        <source>%1 stopped controlling this Mac.</source>
        <translation>%1 parou de controlar este Mac.</translation>
    </message>
    <message>
        <source>Screen sharing ended, so control stopped.</source>
        <translation>O compartilhamento de tela terminou, então o controle parou.</translation>
    </message>
    <message>
        <source>The Vornik session ended.</source>
        <translation>A sessão do Vornik terminou.</translation>
    </message>
    <message>
        <source>Control ended.</source>
        <translation>O controle terminou.</translation>
    </message>
    <message>
        <source>Windows doesn&apos;t let %1 control programs that run as administrator. To go on, click another window, or close that program.</source>
        <translation>O Windows não deixa %1 controlar programas executados como administrador. Para continuar, clique em outra janela ou feche esse programa.</translation>
    </message>
    <message>
        <source>%1 wants to control this computer</source>
        <translation>%1 quer controlar este computador</translation>
    </message>
    <message>
        <source>%1 wants to control this Mac</source>
        <translation>%1 quer controlar este Mac</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this computer until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 poderá mover seu mouse e digitar neste computador até você parar. Sessão de %2, número de referência %3.</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this Mac until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 poderá mover seu mouse e digitar neste Mac até você parar. Sessão de %2, número de referência %3.</translation>
    </message>
    <message>
        <source>%1 is controlling this computer</source>
        <translation>%1 está controlando este computador</translation>
    </message>
    <message>
        <source>%1 is controlling this Mac</source>
        <translation>%1 está controlando este Mac</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time.</source>
        <translation>Clique em Parar o controle, ou feche esta janela, para parar a qualquer momento.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the %1.</source>
        <translation>Clique em Parar o controle, ou feche esta janela, para parar a qualquer momento. Controlando: %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the main display.</source>
        <translation>Clique em Parar o controle, ou feche esta janela, para parar a qualquer momento. Controlando a tela principal.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the display %1.</source>
        <translation>Clique em Parar o controle, ou feche esta janela, para parar a qualquer momento. Controlando a tela de %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, once it is found.</source>
        <translation>Clique em Parar o controle, ou feche esta janela, para parar a qualquer momento. A tela compartilhada será controlada assim que for encontrada.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, which could not be found, so no input goes through.</source>
        <translation>Clique em Parar o controle, ou feche esta janela, para parar a qualquer momento. A tela compartilhada não foi encontrada, então nenhuma entrada é enviada.</translation>
    </message>
</context>
</TS>
