/*
 * Runs one technician action against the accounts file and turns the outcome into an exit status.
 * The file is read into a vector, the login is looked up once, and the action then lists, adds,
 * removes or rehashes. Changes are made in memory only and reach the disk in the single save at
 * the end, so a refusal on the way leaves the file as it was. A new password passes through the
 * prompt, the length check and the hashing before an account is touched.
 */
#include "server/technician_command.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QFile>

#include "server/accounts.h"
#include "server/password_hash.h"
#include "server/password_prompt.h"

namespace vornik::service {

namespace {

constexpr qsizetype minPasswordLength = 8;

// Returns the refused status so that a caller can write `return refuse(...)`; newPasswordHash
// ignores it and signals failure by an empty hash instead.
int refuse(std::FILE* err, const QString& why) {
    std::fprintf(err, "vornik-service technician: %s\n", qPrintable(why));
    return 2;
}

// The new password's Argon2id string; empty after telling why there is none.
QByteArray newPasswordHash(std::FILE* in, std::FILE* err) {
    const std::optional<QByteArray> password = readNewPassword(in, err);
    if (!password) {
        refuse(err, QStringLiteral("no password given, or the two typed were not the same"));
        return {};
    }
    if (password->size() < minPasswordLength) {
        refuse(err,
               QStringLiteral("a password needs at least %1 characters").arg(minPasswordLength));
        return {};
    }
    QByteArray hash = hashPassword(*password);
    if (hash.isEmpty()) refuse(err, QStringLiteral("the password could not be hashed"));
    return hash;
}

}  // namespace

int runTechnicianCommand(const TechnicianCommand& command, std::FILE* in, std::FILE* out,
                         std::FILE* err) {
    const QString& path = command.accountsFile;
    // A first account may make the file; every other action needs it.
    std::optional<std::vector<Account>> loaded =
        command.action == TechnicianCommand::Action::Add && !QFile::exists(path)
            ? std::vector<Account>{}
            : loadAccounts(path);
    // Only a failed load ends here, since adding to a file that does not exist starts from an
    // empty list. Going on would let the save replace accounts that could not be read.
    if (!loaded) return refuse(err, QStringLiteral("cannot read the accounts in %1").arg(path));
    std::vector<Account>& accounts = *loaded;
    // Points into `accounts`, so it must not be used once an account was pushed or erased; each
    // case below changes the vector at most once and then breaks.
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account& a) { return a.login == command.login; });
    switch (command.action) {
        case TechnicianCommand::Action::List:
            for (const Account& account : accounts) {
                std::fprintf(out, "%s\t%s\n", qPrintable(account.login),
                             account.name.toUtf8().constData());
            }
            // Returns rather than breaks, so listing never writes the file.
            return 0;
        case TechnicianCommand::Action::Add: {
            if (found != accounts.end()) {
                return refuse(err, QStringLiteral("%1 has an account already").arg(command.login));
            }
            QByteArray hash = newPasswordHash(in, err);
            // The reason has been printed by newPasswordHash already.
            if (hash.isEmpty()) return 2;
            accounts.push_back({command.login, command.name, std::move(hash)});
            break;
        }
        case TechnicianCommand::Action::Remove:
            if (found == accounts.end()) {
                return refuse(err, QStringLiteral("%1 has no account").arg(command.login));
            }
            accounts.erase(found);
            break;
        case TechnicianCommand::Action::Passwd: {
            if (found == accounts.end()) {
                return refuse(err, QStringLiteral("%1 has no account").arg(command.login));
            }
            QByteArray hash = newPasswordHash(in, err);
            if (hash.isEmpty()) return 2;
            // Replaces the hash in place: the account keeps its name and its position in the file.
            found->hash = std::move(hash);
            break;
        }
    }
    if (!saveAccounts(path, accounts)) {
        return refuse(err, QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}

}  // namespace vornik::service
