// Renders every screen of the window, as the program draws it, into PNG files for the README.
// Usage: render-screens OUTPUT_DIRECTORY [LANGUAGE] (run it on an X display, e.g. under Xvfb),
// LANGUAGE one of the shipped translations ("de", "ar", "pseudo"); English without it.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include "ui/content_view.h"
#include "ui/main_window.h"
#include "ui/translations.h"
#include "fakes/fake_event_sink.h"
#include "fakes/fake_system.h"
#include "core/session/controller.h"
#include "core/session/texts.h"

int main(int argc, char** argv) {
    using namespace vornik;
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: render-screens OUTPUT_DIRECTORY [LANGUAGE]\n");
        return 2;
    }
    std::unique_ptr<QTranslator> translation;
    if (argc == 3) {
        translation = installTranslation(QString::fromLocal8Bit(argv[2]));
        if (!translation) {
            std::fprintf(stderr, "render-screens: no translation %s\n", argv[2]);
            return 2;
        }
        // Numbers as the language's own system writes them.
        QLocale::setDefault(QLocale(translation->language()));
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    // A controller that talks to nobody: only its phase is drawn.
    FakeSystem system;
    FakeEventSink sink;
    const auto controller = Controller::create(system.services(sink), FakeSystem::settings());
    MainWindow window(
        *controller, [] {}, [] {});
    window.show();

    const std::vector<std::pair<const char*, Phase>> screens{
        {"connecting", phase::Connecting{}},
        {"need-code", phase::NeedCode{}},
        {"need-code-error", phase::NeedCode{text::needsSixDigits()}},
        {"offer", phase::Offer{"Ann Example", "Bo Customer", "123456"}},
        {"needs-permission", phase::NeedsPermission{}},
        {"starting", phase::Starting{}},
        {"active", phase::Active{"Ann Example",
                                 "display 2560\u00D7"
                                 "1440",
                                 ""}},
        {"ended", phase::Ended{text::reasonText("tech-stopped", "Ann Example")}},
        {"failed", phase::Failed{text::cantReach}},
    };
    for (const auto& [name, phase] : screens) {
        window.content().render(phase);
        QApplication::processEvents();
        const QString file = out.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "render-screens: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
