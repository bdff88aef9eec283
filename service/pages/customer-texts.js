"use strict";

// The customer page's texts in every language the helper speaks, the first of the browser's
// languages that is one of them, English otherwise. Names and times come in as values and are
// only ever set as text.
const vornikCustomerTexts = (() => {
    const languages = {
        en: {
            title: "Vornik support visit",
            yourNumber: "Your reference number",
            typeNumber: "Type this number into Vornik Helper on this computer.",
            yourName: "Your name",
            namePlaceholder: "Customer",
            connecting: "Connecting to Vornik…",
            share: "Share my screen",
            stop: "Stop",
            technician: "The technician",
            reasons: {
                techStopped: "The technician stopped control.",
                techLeft: "The technician left.",
                helperStopped: "You stopped control in Vornik Helper.",
                customerStopped: "You stopped control.",
                customerStoppedSharing: "Screen sharing ended, so control stopped.",
                declined: "You didn't allow control.",
                helperLeft: "Vornik Helper disconnected.",
                customerLeft: "This page lost its connection.",
                expired: "The visit expired.",
            },
            helperConnectedAt: (time) => `Vornik Helper connected at ${time}.`,
            helperDisconnectedAt: (time) => `Vornik Helper disconnected at ${time}.`,
            waiting: "Waiting for Vornik Helper. Type the number above into it.",
            helperConnected: "Vornik Helper is connected. Waiting for the technician.",
            asking: (name) => `${name} asks to control this computer. Answer in Vornik Helper.`,
            controlling: (name) => `${name} is controlling this computer.`,
            ended: (why) => `The visit ended. ${why} Reload this page to start a new visit.`,
            refusedAt: (time) =>
                `At ${time} another Vornik Helper tried to use this number and was refused.`,
            lost: "The connection to Vornik was lost. Reload this page to start a new visit.",
        },
        de: {
            title: "Vornik-Supportbesuch",
            yourNumber: "Ihre Referenznummer",
            typeNumber: "Geben Sie diese Nummer auf diesem Computer in Vornik Helper ein.",
            yourName: "Ihr Name",
            namePlaceholder: "Kunde",
            connecting: "Verbindung zu Vornik wird hergestellt …",
            share: "Meinen Bildschirm teilen",
            stop: "Beenden",
            technician: "Der Techniker",
            reasons: {
                techStopped: "Der Techniker hat die Steuerung beendet.",
                techLeft: "Der Techniker hat den Besuch verlassen.",
                helperStopped: "Sie haben die Steuerung in Vornik Helper beendet.",
                customerStopped: "Sie haben die Steuerung beendet.",
                customerStoppedSharing: "Die Bildschirmfreigabe wurde beendet, daher wurde die Steuerung beendet.",
                declined: "Sie haben die Steuerung nicht erlaubt.",
                helperLeft: "Vornik Helper wurde getrennt.",
                customerLeft: "Diese Seite hat ihre Verbindung verloren.",
                expired: "Der Besuch ist abgelaufen.",
            },
            helperConnectedAt: (time) => `Vornik Helper wurde um ${time} verbunden.`,
            helperDisconnectedAt: (time) => `Vornik Helper wurde um ${time} getrennt.`,
            waiting: "Warten auf Vornik Helper. Geben Sie dort die Nummer oben ein.",
            helperConnected: "Vornik Helper ist verbunden. Warten auf den Techniker.",
            asking: (name) => `${name} möchte diesen Computer steuern. Antworten Sie in Vornik Helper.`,
            controlling: (name) => `${name} steuert diesen Computer.`,
            ended: (why) => `Der Besuch ist beendet. ${why} Laden Sie diese Seite neu, um einen neuen Besuch zu beginnen.`,
            refusedAt: (time) =>
                `Um ${time} hat ein anderer Vornik Helper versucht, diese Nummer zu verwenden, und wurde abgewiesen.`,
            lost: "Die Verbindung zu Vornik ist abgebrochen. Laden Sie diese Seite neu, um einen neuen Besuch zu beginnen.",
        },
        fr: {
            title: "Visite d’assistance Vornik",
            yourNumber: "Votre numéro de référence",
            typeNumber: "Saisissez ce numéro dans Vornik Helper sur cet ordinateur.",
            yourName: "Votre nom",
            namePlaceholder: "Client",
            connecting: "Connexion à Vornik…",
            share: "Partager mon écran",
            stop: "Arrêter",
            technician: "Le technicien",
            reasons: {
                techStopped: "Le technicien a arrêté le contrôle.",
                techLeft: "Le technicien est parti.",
                helperStopped: "Vous avez arrêté le contrôle dans Vornik Helper.",
                customerStopped: "Vous avez arrêté le contrôle.",
                customerStoppedSharing: "Le partage d’écran est terminé, le contrôle s’est donc arrêté.",
                declined: "Vous n’avez pas autorisé le contrôle.",
                helperLeft: "Vornik Helper s’est déconnecté.",
                customerLeft: "Cette page a perdu sa connexion.",
                expired: "La visite a expiré.",
            },
            helperConnectedAt: (time) => `Vornik Helper s’est connecté à ${time}.`,
            helperDisconnectedAt: (time) => `Vornik Helper s’est déconnecté à ${time}.`,
            waiting: "En attente de Vornik Helper. Saisissez-y le numéro ci-dessus.",
            helperConnected: "Vornik Helper est connecté. En attente du technicien.",
            asking: (name) => `${name} demande à contrôler cet ordinateur. Répondez dans Vornik Helper.`,
            controlling: (name) => `${name} contrôle cet ordinateur.`,
            ended: (why) => `La visite est terminée. ${why} Rechargez cette page pour commencer une nouvelle visite.`,
            refusedAt: (time) =>
                `À ${time}, un autre Vornik Helper a essayé d’utiliser ce numéro et a été refusé.`,
            lost: "La connexion à Vornik a été perdue. Rechargez cette page pour commencer une nouvelle visite.",
        },
        es: {
            title: "Visita de asistencia de Vornik",
            yourNumber: "Su número de referencia",
            typeNumber: "Escriba este número en Vornik Helper en este ordenador.",
            yourName: "Su nombre",
            namePlaceholder: "Cliente",
            connecting: "Conectando con Vornik…",
            share: "Compartir mi pantalla",
            stop: "Detener",
            technician: "El técnico",
            reasons: {
                techStopped: "El técnico detuvo el control.",
                techLeft: "El técnico se fue.",
                helperStopped: "Usted detuvo el control en Vornik Helper.",
                customerStopped: "Usted detuvo el control.",
                customerStoppedSharing: "Se dejó de compartir la pantalla, así que el control se detuvo.",
                declined: "No permitió el control.",
                helperLeft: "Vornik Helper se desconectó.",
                customerLeft: "Esta página perdió su conexión.",
                expired: "La visita caducó.",
            },
            helperConnectedAt: (time) => `Vornik Helper se conectó a las ${time}.`,
            helperDisconnectedAt: (time) => `Vornik Helper se desconectó a las ${time}.`,
            waiting: "Esperando a Vornik Helper. Escriba en él el número de arriba.",
            helperConnected: "Vornik Helper está conectado. Esperando al técnico.",
            asking: (name) => `${name} pide controlar este ordenador. Responda en Vornik Helper.`,
            controlling: (name) => `${name} está controlando este ordenador.`,
            ended: (why) => `La visita terminó. ${why} Vuelva a cargar esta página para empezar una nueva visita.`,
            refusedAt: (time) =>
                `A las ${time}, otro Vornik Helper intentó usar este número y fue rechazado.`,
            lost: "Se perdió la conexión con Vornik. Vuelva a cargar esta página para empezar una nueva visita.",
        },
        "pt-BR": {
            title: "Visita de suporte Vornik",
            yourNumber: "Seu número de referência",
            typeNumber: "Digite este número no Vornik Helper neste computador.",
            yourName: "Seu nome",
            namePlaceholder: "Cliente",
            connecting: "Conectando ao Vornik…",
            share: "Compartilhar minha tela",
            stop: "Parar",
            technician: "O técnico",
            reasons: {
                techStopped: "O técnico parou o controle.",
                techLeft: "O técnico saiu.",
                helperStopped: "Você parou o controle no Vornik Helper.",
                customerStopped: "Você parou o controle.",
                customerStoppedSharing: "O compartilhamento de tela terminou, então o controle parou.",
                declined: "Você não permitiu o controle.",
                helperLeft: "O Vornik Helper se desconectou.",
                customerLeft: "Esta página perdeu a conexão.",
                expired: "A visita expirou.",
            },
            helperConnectedAt: (time) => `O Vornik Helper se conectou às ${time}.`,
            helperDisconnectedAt: (time) => `O Vornik Helper se desconectou às ${time}.`,
            waiting: "Aguardando o Vornik Helper. Digite nele o número acima.",
            helperConnected: "O Vornik Helper está conectado. Aguardando o técnico.",
            asking: (name) => `${name} pede para controlar este computador. Responda no Vornik Helper.`,
            controlling: (name) => `${name} está controlando este computador.`,
            ended: (why) => `A visita terminou. ${why} Recarregue esta página para começar uma nova visita.`,
            refusedAt: (time) =>
                `Às ${time}, outro Vornik Helper tentou usar este número e foi recusado.`,
            lost: "A conexão com o Vornik foi perdida. Recarregue esta página para começar uma nova visita.",
        },
        pl: {
            title: "Wizyta pomocy Vornik",
            yourNumber: "Twój numer referencyjny",
            typeNumber: "Wpisz ten numer w Vornik Helper na tym komputerze.",
            yourName: "Twoje imię",
            namePlaceholder: "Klient",
            connecting: "Łączenie z Vornik…",
            share: "Udostępnij mój ekran",
            stop: "Zatrzymaj",
            technician: "Technik",
            reasons: {
                techStopped: "Technik zatrzymał sterowanie.",
                techLeft: "Technik wyszedł.",
                helperStopped: "Zatrzymano sterowanie w Vornik Helper.",
                customerStopped: "Zatrzymano sterowanie.",
                customerStoppedSharing: "Udostępnianie ekranu zakończyło się, więc sterowanie zatrzymano.",
                declined: "Nie zezwolono na sterowanie.",
                helperLeft: "Vornik Helper rozłączył się.",
                customerLeft: "Ta strona utraciła połączenie.",
                expired: "Wizyta wygasła.",
            },
            helperConnectedAt: (time) => `Vornik Helper połączył się o ${time}.`,
            helperDisconnectedAt: (time) => `Vornik Helper rozłączył się o ${time}.`,
            waiting: "Oczekiwanie na Vornik Helper. Wpisz w nim numer podany wyżej.",
            helperConnected: "Vornik Helper jest połączony. Oczekiwanie na technika.",
            asking: (name) => `${name} prosi o sterowanie tym komputerem. Odpowiedz w Vornik Helper.`,
            controlling: (name) => `${name} steruje tym komputerem.`,
            ended: (why) => `Wizyta zakończyła się. ${why} Załaduj ponownie tę stronę, aby rozpocząć nową wizytę.`,
            refusedAt: (time) =>
                `O ${time} inny Vornik Helper próbował użyć tego numeru i został odrzucony.`,
            lost: "Połączenie z Vornik zostało utracone. Załaduj ponownie tę stronę, aby rozpocząć nową wizytę.",
        },
        ar: {
            title: "زيارة دعم Vornik",
            yourNumber: "رقمك المرجعي",
            typeNumber: "اكتب هذا الرقم في Vornik Helper على هذا الكمبيوتر.",
            yourName: "اسمك",
            namePlaceholder: "العميل",
            connecting: "جارٍ الاتصال بـ Vornik…",
            share: "مشاركة شاشتي",
            stop: "إيقاف",
            technician: "الفني",
            reasons: {
                techStopped: "أوقف الفني التحكم.",
                techLeft: "غادر الفني.",
                helperStopped: "لقد أوقفت التحكم في Vornik Helper.",
                customerStopped: "لقد أوقفت التحكم.",
                customerStoppedSharing: "انتهت مشاركة الشاشة، لذا توقّف التحكم.",
                declined: "لم تسمح بالتحكم.",
                helperLeft: "انقطع اتصال Vornik Helper.",
                customerLeft: "فقدت هذه الصفحة اتصالها.",
                expired: "انتهت صلاحية الزيارة.",
            },
            helperConnectedAt: (time) => `اتصل Vornik Helper في ${time}.`,
            helperDisconnectedAt: (time) => `انقطع اتصال Vornik Helper في ${time}.`,
            waiting: "في انتظار Vornik Helper. اكتب فيه الرقم أعلاه.",
            helperConnected: "Vornik Helper متصل. في انتظار الفني.",
            asking: (name) => `يطلب ${name} التحكم في هذا الكمبيوتر. أجب في Vornik Helper.`,
            controlling: (name) => `يتحكّم ${name} في هذا الكمبيوتر.`,
            ended: (why) => `انتهت الزيارة. ${why} أعد تحميل هذه الصفحة لبدء زيارة جديدة.`,
            refusedAt: (time) =>
                `في ${time} حاول Vornik Helper آخر استخدام هذا الرقم ورُفض.`,
            lost: "انقطع الاتصال بـ Vornik. أعد تحميل هذه الصفحة لبدء زيارة جديدة.",
        },
    };
    const rightToLeft = new Set(["ar"]);

    // "de-AT" is German and "pt" Brazilian Portuguese: a tag matches whole, else by its language.
    function choose(preferred) {
        const tags = Object.keys(languages);
        for (const wanted of preferred) {
            const exact = tags.find((tag) => tag.toLowerCase() === wanted.toLowerCase());
            if (exact !== undefined) return exact;
            const base = wanted.split("-")[0].toLowerCase();
            const near = tags.find((tag) => tag.split("-")[0] === base);
            if (near !== undefined) return near;
        }
        return "en";
    }

    const lang = choose(navigator.languages?.length ? navigator.languages : [navigator.language ?? "en"]);
    const texts = { lang, dir: rightToLeft.has(lang) ? "rtl" : "ltr", ...languages[lang] };

    // The page's fixed texts, named by data-text (its text) and data-placeholder.
    document.documentElement.lang = texts.lang;
    document.documentElement.dir = texts.dir;
    document.title = texts.title;
    for (const element of document.querySelectorAll("[data-text]")) {
        element.textContent = texts[element.dataset.text];
    }
    for (const element of document.querySelectorAll("[data-placeholder]")) {
        element.placeholder = texts[element.dataset.placeholder];
    }
    return texts;
})();
