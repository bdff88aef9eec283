/*
 * Reads the technicians' accounts from JSON text, writes them back, and checks logins and display
 * names. Reading is all or nothing: one entry that will not do refuses the whole text, so a caller
 * never gets part of a list. loadAccounts() and saveAccounts() add the file handling around
 * readAccounts() and accountsText(). Writing checks nothing, so accounts must have passed the same
 * checks before they are saved.
 */
#include "server/accounts.h"

#include <algorithm>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "rules/incoming.h"

namespace vornik::service {

namespace {

constexpr qsizetype maxLoginLength = 32;

}  // namespace

bool isLogin(const QString& login) {
    return !login.isEmpty() && login.size() <= maxLoginLength &&
           std::all_of(login.begin(), login.end(), [](QChar c) {
               // Plain ranges, not QChar's letter tests, so that capitals and letters beyond ASCII
               // are refused.
               return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                      c == u'_' || c == u'-';
           });
}

std::optional<QString> readDisplayName(const QString& name) {
    std::optional<QString> read = readName(QJsonValue(name));
    if (!read || read->isEmpty()) return std::nullopt;
    return read;
}

std::optional<std::vector<Account>> readAccounts(const QByteArray& text) {
    std::vector<Account> accounts;
    if (text.trimmed().isEmpty()) return accounts;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject()) return std::nullopt;
    const QJsonValue list = document.object().value(u"technicians");
    if (!list.isArray()) return std::nullopt;
    for (const QJsonValue& entry : list.toArray()) {
        // An entry that is no object becomes an empty one, whose empty login fails isLogin()
        // below.
        const QJsonObject object = entry.toObject();
        Account account{object.value(u"login").toString(), object.value(u"name").toString(),
                        object.value(u"hash").toString().toLatin1()};
        const std::optional<QString> name = readDisplayName(account.name);
        const bool taken = std::any_of(accounts.begin(), accounts.end(),
                                       [&](const Account& a) { return a.login == account.login; });
        // The name must equal its checked form: one with a space at its end is refused here, not
        // trimmed. The hash is checked by its prefix alone.
        if (!isLogin(account.login) || !name || *name != account.name || taken ||
            !account.hash.startsWith("$argon2id$")) {
            return std::nullopt;
        }
        accounts.push_back(std::move(account));
    }
    return accounts;
}

QByteArray accountsText(const std::vector<Account>& accounts) {
    QJsonArray list;
    for (const Account& account : accounts) {
        list.append(QJsonObject{{"login", account.login},
                                {"name", account.name},
                                {"hash", QString::fromLatin1(account.hash)}});
    }
    return QJsonDocument(QJsonObject{{"technicians", list}}).toJson(QJsonDocument::Indented);
}

std::optional<std::vector<Account>> loadAccounts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return readAccounts(file.readAll());
}

bool saveAccounts(const QString& path, const std::vector<Account>& accounts) {
    const bool existed = QFile::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // QSaveFile keeps the permissions of a file it replaces.
    if (!existed && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return false;
    }
    // QSaveFile remembers a failed write: commit() then returns false and leaves the old file in
    // place.
    file.write(accountsText(accounts));
    return file.commit();
}

}  // namespace vornik::service
