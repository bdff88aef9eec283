#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace vornik::service {

// One technician who may sign in: the login typed at sign-in, the name customers are shown
// when the technician asks for control, and the password's Argon2id string.
struct Account {
    QString login;
    QString name;
    QByteArray hash;

    bool operator==(const Account&) const = default;
};

// Logins are short and plain, so that they read the same in every record and terminal.
bool isLogin(const QString& login);
// A display name as a customer may be shown it: trimmed, checked as any name; nothing when it
// will not do or is blank.
std::optional<QString> readDisplayName(const QString& name);

// The accounts file: a JSON object {"technicians": [{"login", "name", "hash"}, ...]}. An empty
// file holds no accounts. Nothing when the text is no such file or an entry will not do.
std::optional<std::vector<Account>> readAccounts(const QByteArray& text);
QByteArray accountsText(const std::vector<Account>& accounts);

// Nothing when the file cannot be read or holds no accounts file.
std::optional<std::vector<Account>> loadAccounts(const QString& path);
// Replaces the file at once, so that a service reading it never sees half of it; a new file
// is readable by its owner only. False when it cannot be written.
bool saveAccounts(const QString& path, const std::vector<Account>& accounts);

}  // namespace vornik::service
