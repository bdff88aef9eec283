/*
 * Keeps the last good accounts in memory and hands them on through changed_, once from the
 * constructor, even when there are none, and then after each real change.
 */
#include "server/accounts_watcher.h"

#include <cstdio>
#include <optional>
#include <utility>

#include <QFileInfo>

namespace vornik::service {

AccountsWatcher::AccountsWatcher(QString path, Changed changed)
    : path_(std::move(path)), changed_(std::move(changed)) {
    watcher_.addPath(QFileInfo(path_).absolutePath());
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, &context_,
                     [this] { reread(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, &context_, [this] { reread(); });
    if (std::optional<std::vector<Account>> accounts = loadAccounts(path_)) {
        accounts_ = std::move(*accounts);
    }
    watcher_.addPath(path_);
    changed_(accounts_);
}

void AccountsWatcher::reread() {
    // A replaced file is watched anew.
    if (!watcher_.files().contains(path_)) watcher_.addPath(path_);
    std::optional<std::vector<Account>> accounts = loadAccounts(path_);
    if (!accounts) {
        // A missing file is passed over in silence, and the last accounts stay in force.
        if (QFileInfo::exists(path_)) {
            std::fprintf(stderr, "vornik-service: %s holds no accounts; keeping the last ones\n",
                         qPrintable(path_));
        }
        return;
    }
    // One replacement can signal both the directory and the file; comparing keeps the second from
    // calling changed_ again.
    if (*accounts == accounts_) return;
    accounts_ = std::move(*accounts);
    changed_(accounts_);
}

}  // namespace vornik::service
