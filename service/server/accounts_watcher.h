#pragma once

#include <functional>
#include <vector>

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include "server/accounts.h"

namespace vornik::service {

// Follows the accounts file while the service runs, so that an account added, changed or
// removed counts at once. The directory is watched too: the file is replaced, not written in
// place, and a replaced file is no longer the one watched.
class AccountsWatcher {
  public:
    using Changed = std::function<void(std::vector<Account>)>;

    // Reads the file now and after each change; a file that cannot be read or will not do
    // leaves the accounts as they were.
    AccountsWatcher(QString path, Changed changed);

  private:
    void reread();

    QString path_;
    Changed changed_;
    std::vector<Account> accounts_;
    QFileSystemWatcher watcher_;
    QObject context_;
};

}  // namespace vornik::service
