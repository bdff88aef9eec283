/*
 * Writes audit records either to the systemd journal or to a file of JSON lines; openAuditLog()
 * picks one at start and callers see just the AuditLog interface. Both leave out an empty account
 * or reason and an unset duration, so a reader must take those fields as optional.
 */
#include "server/audit_log.h"

#include <string>
#include <vector>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <sys/uio.h>
#include <systemd/sd-journal.h>

namespace vornik::service {

namespace {

// open() must have succeeded before the first write().
class JsonLinesAuditLog : public AuditLog {
  public:
    explicit JsonLinesAuditLog(const QString& path) : file_(path) {}

    bool open() {
        const bool existed = file_.exists();
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        // A file that was there keeps the permissions it has; a new one is narrowed to its owner
        // before any record goes in.
        return existed || file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void write(const AuditRecord& record) override {
        QJsonObject line{
            {"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
            {"event", record.event},
            {"visit", record.visit},
            {"customer", record.customer},
        };
        if (!record.account.isEmpty()) line.insert("account", record.account);
        if (!record.reason.isEmpty()) line.insert("reason", record.reason);
        // Tests whether a duration is set, not its value, so a duration of 0 is still written.
        if (record.seconds) line.insert("seconds", *record.seconds);
        file_.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        // Each record is on disk before the next step, should the service be killed.
        file_.flush();
    }

  private:
    QFile file_;
};

class JournalAuditLog : public AuditLog {
  public:
    void write(const AuditRecord& record) override {
        std::vector<std::string> fields{
            "MESSAGE=visit " + record.visit.toStdString() + ": " + record.event.toStdString(),
            "PRIORITY=6",
            "SYSLOG_IDENTIFIER=vornik-service",
            "VORNIK_EVENT=" + record.event.toStdString(),
            "VORNIK_VISIT=" + record.visit.toStdString(),
            "VORNIK_CUSTOMER=" + record.customer.toStdString(),
        };
        if (!record.account.isEmpty())
            fields.push_back("VORNIK_ACCOUNT=" + record.account.toStdString());
        if (!record.reason.isEmpty())
            fields.push_back("VORNIK_REASON=" + record.reason.toStdString());
        if (record.seconds) {
            // Fixed notation with three decimals: 12.5 becomes 12.500.
            fields.push_back("VORNIK_SECONDS=" +
                             QString::number(*record.seconds, 'f', 3).toStdString());
        }
        std::vector<iovec> parts;
        parts.reserve(fields.size());
        // The parts point into the strings of `fields`, so nothing may be added to `fields` from
        // here until the journal has taken them.
        for (std::string& field : fields) parts.push_back({field.data(), field.size()});
        // A journal that is gone loses the record; the visit goes on.
        sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
    }
};

// systemd sets INVOCATION_ID for every process of a unit it starts.
bool underSystemd() {
    return qEnvironmentVariableIsSet("INVOCATION_ID");
}

}  // namespace

std::unique_ptr<AuditLog> openAuditLog(const QString& file) {
    // The file name is not used here, so under systemd no file is created or opened.
    if (underSystemd()) return std::make_unique<JournalAuditLog>();
    auto log = std::make_unique<JsonLinesAuditLog>(file);
    if (!log->open()) return nullptr;
    return log;
}

}  // namespace vornik::service
