<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar_EG">
<context>
    <name>vornik::text</name>
    <message>
        <source>Can&apos;t reach Vornik. Check your internet connection and try again.</source>
        <translation>تعذّر الوصول إلى Vornik. تحقّق من اتصالك بالإنترنت وحاول مرة أخرى.</translation>
    </message>
    <message>
        <source>The connection to Vornik was lost, so control stopped.</source>
        <translation>انقطع الاتصال بـ Vornik، لذا توقّف التحكم.</translation>
    </message>
    <message>
        <source>You didn&apos;t allow control. Nothing was changed.</source>
        <translation>لم تسمح بالتحكم. لم يتغيّر شيء.</translation>
    </message>
    <message>
        <source>You stopped control.</source>
        <translation>لقد أوقفت التحكم.</translation>
    </message>
    <message>
        <source>Control didn&apos;t start: “Allow remote interaction” was off. Nothing was changed.</source>
        <translation>لم يبدأ التحكم: كان خيار «السماح بالتفاعل عن بُعد» مُطفأً. لم يتغيّر شيء.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t allow remote control, so control can&apos;t start. Nothing was changed.</source>
        <translation>سطح المكتب هذا لا يسمح بالتحكم عن بُعد، لذا لا يمكن أن يبدأ التحكم. لم يتغيّر شيء.</translation>
    </message>
    <message>
        <source>In the window that opened, switch on “Allow remote interaction”, then click “Share”. This window continues by itself once you have.</source>
        <translation>في النافذة التي فُتحت، شغّل «السماح بالتفاعل عن بُعد»، ثم انقر «مشاركة». ستتابع هذه النافذة من تلقاء نفسها بعد ذلك.</translation>
    </message>
    <message>
        <source>Connecting to Vornik…</source>
        <translation>جارٍ الاتصال بـ Vornik…</translation>
    </message>
    <message>
        <source>Enter the reference number</source>
        <translation>أدخل الرقم المرجعي</translation>
    </message>
    <message>
        <source>You&apos;ll find it on the Vornik page in your browser.</source>
        <translation>ستجده في صفحة Vornik في متصفحك.</translation>
    </message>
    <message>
        <source>Reference number</source>
        <translation>الرقم المرجعي</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>متابعة</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>السماح</translation>
    </message>
    <message>
        <source>Don&apos;t Allow</source>
        <translation>عدم السماح</translation>
    </message>
    <message>
        <source>One more step</source>
        <translation>خطوة أخيرة</translation>
    </message>
    <message>
        <source>macOS needs your permission. In &lt;b&gt;System Settings › Privacy &amp;amp; Security › Accessibility&lt;/b&gt;, turn on &lt;b&gt;Vornik Helper&lt;/b&gt;. This window continues by itself once it&apos;s on.</source>
        <translation>يحتاج macOS إلى إذنك. في &lt;b&gt;إعدادات النظام › الخصوصية والأمن › تسهيلات الاستخدام&lt;/b&gt;، شغّل &lt;b&gt;Vornik Helper&lt;/b&gt;. ستتابع هذه النافذة من تلقاء نفسها بعد تشغيله.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>فتح إعدادات النظام</translation>
    </message>
    <message>
        <source>Waiting…</source>
        <translation>في الانتظار…</translation>
    </message>
    <message>
        <source>Starting…</source>
        <translation>جارٍ البدء…</translation>
    </message>
    <message>
        <source>Stop control</source>
        <translation>إيقاف التحكم</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>إنهاء</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>إعادة المحاولة</translation>
    </message>
    <message numerus="yes">
        <source>The reference number has %Ln digits.</source>
        <translation>
            <numerusform>الرقم المرجعي لا يتكوّن من أي رقم.</numerusform>
            <numerusform>الرقم المرجعي يتكوّن من رقم واحد.</numerusform>
            <numerusform>الرقم المرجعي يتكوّن من رقمين.</numerusform>
            <numerusform>الرقم المرجعي يتكوّن من %Ln أرقام.</numerusform>
            <numerusform>الرقم المرجعي يتكوّن من %Ln رقمًا.</numerusform>
            <numerusform>الرقم المرجعي يتكوّن من %Ln رقم.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 stopped controlling this computer.</source>
        <translation>أوقف %1 التحكم في هذا الكمبيوتر.</translation>
    </message>
    <message>
        <source>%1 stopped controlling this Mac.</source>
        <translation>أوقف %1 التحكم في جهاز Mac هذا.</translation>
    </message>
    <message>
        <source>Screen sharing ended, so control stopped.</source>
        <translation>انتهت مشاركة الشاشة، لذا توقّف التحكم.</translation>
    </message>
    <message>
        <source>The Vornik session ended.</source>
        <translation>انتهت جلسة Vornik.</translation>
    </message>
    <message>
        <source>Control ended.</source>
        <translation>انتهى التحكم.</translation>
    </message>
    <message>
        <source>Windows doesn&apos;t let %1 control programs that run as administrator. To go on, click another window, or close that program.</source>
        <translation>لا يسمح Windows لـ %1 بالتحكم في البرامج التي تعمل كمسؤول. للمتابعة، انقر نافذة أخرى أو أغلق ذلك البرنامج.</translation>
    </message>
    <message>
        <source>%1 wants to control this computer</source>
        <translation>يريد %1 التحكم في هذا الكمبيوتر</translation>
    </message>
    <message>
        <source>%1 wants to control this Mac</source>
        <translation>يريد %1 التحكم في جهاز Mac هذا</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this computer until you stop it. Session for %2, reference number %3.</source>
        <translation>سيتمكّن %1 من تحريك الفأرة والكتابة على هذا الكمبيوتر إلى أن توقفه. جلسة لـ %2، الرقم المرجعي %3.</translation>
    </message>
    <message>
        <source>%1 will be able to move your mouse and type on this Mac until you stop it. Session for %2, reference number %3.</source>
        <translation>سيتمكّن %1 من تحريك الفأرة والكتابة على جهاز Mac هذا إلى أن توقفه. جلسة لـ %2، الرقم المرجعي %3.</translation>
    </message>
    <message>
        <source>%1 is controlling this computer</source>
        <translation>يتحكّم %1 في هذا الكمبيوتر</translation>
    </message>
    <message>
        <source>%1 is controlling this Mac</source>
        <translation>يتحكّم %1 في جهاز Mac هذا</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time.</source>
        <translation>انقر «إيقاف التحكم» أو أغلق هذه النافذة للإيقاف في أي وقت.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the %1.</source>
        <translation>انقر «إيقاف التحكم» أو أغلق هذه النافذة للإيقاف في أي وقت. الشاشة المُتحكَّم بها: %1.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the main display.</source>
        <translation>انقر «إيقاف التحكم» أو أغلق هذه النافذة للإيقاف في أي وقت. الشاشة المُتحكَّم بها: الشاشة الرئيسية.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the display %1.</source>
        <translation>انقر «إيقاف التحكم» أو أغلق هذه النافذة للإيقاف في أي وقت. الشاشة المُتحكَّم بها: الشاشة ذات الأبعاد ‎%1‎.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, once it is found.</source>
        <translation>انقر «إيقاف التحكم» أو أغلق هذه النافذة للإيقاف في أي وقت. الشاشة المُتحكَّم بها: الشاشة المُشارَكة، حالما يُعثر عليها.</translation>
    </message>
    <message>
        <source>Click Stop control, or close this window, to stop at any time. Controlling the shared display, which could not be found, so no input goes through.</source>
        <translation>انقر «إيقاف التحكم» أو أغلق هذه النافذة للإيقاف في أي وقت. لم يُعثر على الشاشة المُشارَكة، لذا لا يصل أي إدخال.</translation>
    </message>
</context>
</TS>
