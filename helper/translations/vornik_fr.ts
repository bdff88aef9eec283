<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>vornik::text</name>
    <message>
        <source>Can&apos;t reach Vornik. Check your internet connection and try again.</source>
        <translation>Impossible de joindre Vornik. Vérifiez votre connexion Internet, puis réessayez.</translation>
    </message>
    <message>
        <source>The connection to Vornik was lost, so control stopped.</source>
        <translation>La connexion à Vornik a été perdue, le contrôle s’est donc arrêté.</translation>
    </message>
    <message>
        <source>You didn&apos;t allow control. Nothing was changed.</source>
        <translation>Vous n’avez pas autorisé le contrôle. Rien n’a été modifié.</translation>
    </message>
    <message>
        <source>You stopped control.</source>
        <translation>Vous avez arrêté le contrôle.</translation>
    </message>
    <message>
        <source>Control didn&apos;t start: “Allow remote interaction” was off. Nothing was changed.</source>
        <translation>Le contrôle n’a pas démarré : « Autoriser l’interaction à distance » était désactivé. Rien n’a été modifié.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t allow remote control, so control can&apos;t start. Nothing was changed.</source>
        <translation>Ce bureau n’autorise pas le contrôle à distance, le contrôle ne peut donc pas démarrer. Rien n’a été modifié.</translation>
    </message>
    <message>
        <source>In the window that opened, switch on “Allow remote interaction”, then click “Share”. This window continues by itself once you have.</source>
        <translation>Dans la fenêtre qui s’est ouverte, activez « Autoriser l’interaction à distance », puis cliquez sur « Partager ». Cette fenêtre continuera d’elle-même ensuite.</translation>
    </message>
    <message>
        <source>Connecting to Vornik…</source>
        <translation>Connexion à Vornik…</translation>
    </message>
    <message>
        <source>Enter the reference number</source>
        <translation>Saisissez le numéro de référence</translation>
    </message>
    <message>
        <source>You&apos;ll find it on the Vornik page in your browser.</source>
        <translation>Vous le trouverez sur la page Vornik de votre navigateur.</translation>
    </message>
    <message>
        <source>Reference number</source>
        <translation>Numéro de référence</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuer</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>Autoriser</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>Ne pas autoriser</translation>
    </message>
    <message>
        <source>One more step</source>
        <translation>Encore une étape</translation>
    </message>
    <message>
        <source>macOS needs your permission. In &lt;b&gt;System Settings › Privacy &amp;amp; Security › Accessibility&lt;/b&gt;, turn on &lt;b&gt;Vornik Helper&lt;/b&gt;. This window continues by itself once it&apos;s on.</source>
        <translation>macOS a besoin de votre autorisation. Dans &lt;b&gt;Réglages Système › Confidentialité et sécurité › Accessibilité&lt;/b&gt;, activez &lt;b&gt;Vornik Helper&lt;/b&gt;. Cette fenêtre continuera d’elle-même ensuite.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Ouvrir les Réglages Système</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>En attente…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>Démarrage…</translation>
    </message>
    <message>
        <source>Stop control</source>
        <translation>Arrêter le contrôle</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message numerus="yes">
        <source>The reference number has %Ln digits.</source>
        <translation>
            <numerusform>Le numéro de référence comporte %Ln chiffre.</numerusform>
            <numerusform>Le numéro de référence comporte %Ln chiffres.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 stopped controlling this computer.</source>
        <translation>%1 a arrêté de contrôler cet ordinateur.</translation>
    </message>
    <message>
        <source>%1 stopped controlling this Mac.</source>
        <translation>%1 a arrêté de contrôler ce Mac.</translation>
    </message>
    <message>
        <source>Screen sharing ended, so control stopped.</source>
        <translation>Le partage d’écran est terminé, le contrôle s’est donc arrêté.</translation>
    </message>
    <message>
        <source>The Vornik session ended.</source>
        <translation>La session Vornik est terminée.</translation>
    </message>
    <message>
        <source>Control ended.</source>
        <translation>Le contrôle est terminé.</translation>
    </message>
    <message>
        <source>Windows doesn&apos;t let %1 control programs that run as administrator. To go on, click another window, or close that program.</source>
        <translation>Windows ne permet pas à %1 de contrôler les programmes exécutés en tant qu’administrateur. Pour continuer, cliquez sur une autre fenêtre ou fermez ce programme.</translation>
    </message>
    <message>
        <source>%1 wants to control this computer</source>
        <translation>%1 souhaite contrôler cet ordinateur</translation>
    </message>
    <message>
        <source>%1 wants to control this Mac</source>
        <translation>%1 souhaite contrôler ce Mac</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this computer until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 pourra déplacer votre souris et taper sur cet ordinateur jusqu’à ce que vous l’arrêtiez. Session pour %2, numéro de référence %3.</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this Mac until you stop it. Session for %2, reference number %3.</source>
        <translation>%1 pourra déplacer votre souris et taper sur ce Mac jusqu’à ce que vous l’arrêtiez. Session pour %2, numéro de référence %3.</translation>
    </message>
    <message>
        <source>%1 is controlling this computer</source>
        <translation>%1 contrôle cet ordinateur</translation>
    </message>
    <message>
        <source>%1 is controlling this Mac</source>
        <translation>%1 contrôle ce Mac</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time.</source>
        <translation>Cliquez sur Arrêter le contrôle, ou fermez cette fenêtre, pour arrêter à tout moment.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the %1.</source>
        <translation>Cliquez sur Arrêter le contrôle, ou fermez cette fenêtre, pour arrêter à tout moment. Écran contrôlé : %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the main display.</source>
        <translation>Cliquez sur Arrêter le contrôle, ou fermez cette fenêtre, pour arrêter à tout moment. Écran contrôlé : l’écran principal.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the display %1.</source>
        <translation>Cliquez sur Arrêter le contrôle, ou fermez cette fenêtre, pour arrêter à tout moment. Écran contrôlé : l’écran de %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, once it is found.</source>
        <translation>Cliquez sur Arrêter le contrôle, ou fermez cette fenêtre, pour arrêter à tout moment. Écran contrôlé : l’écran partagé, dès qu’il sera trouvé.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, which could not be found, so no input goes through.</source>
        <translation>Cliquez sur Arrêter le contrôle, ou fermez cette fenêtre, pour arrêter à tout moment. L’écran partagé est introuvable, aucune saisie n’est donc transmise.</translation>
    </message>
</context>
</TS>
