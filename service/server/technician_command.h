#pragma once

#include <cstdio>

#include <QString>

namespace vornik::service {

// `vornik-service technician ...`: keeps the accounts file that the running service follows.
struct TechnicianCommand {
    enum class Action { Add, Remove, List, Passwd };
    Action action = Action::List;
    QString accountsFile;
    QString login;  // all but list
    QString name;   // add only
};

// Does what `command` asks and returns the exit status: 0 done, 2 refused. A password is read
// from the terminal without echo, twice, or else as the first line of `in`. Never prints a
// password or its hash.
int runTechnicianCommand(const TechnicianCommand& command, std::FILE* in, std::FILE* out,
                         std::FILE* err);

}  // namespace vornik::service
