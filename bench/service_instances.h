#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QStringList>

#include "service_process.h"

namespace vornik::bench {

// How many instances of the service a run starts, and what each is started with besides the
// benchmark's own options: `--instance-option --redis --instance-option redis://…` lets them
// share their visits.
struct InstanceChoice {
    int count = 1;
    QStringList options;
};

// Takes `--instances N` (1 to 16, default 1) and each `--instance-option OPTION` out of
// `arguments`, leaving the rest in their order. Throws std::invalid_argument for a count out of
// range or an option without its value.
inline InstanceChoice takeInstanceChoice(QStringList& arguments) {
    constexpr int maxInstances = 16;
    InstanceChoice choice;
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument != u"--instances" && argument != u"--instance-option") {
            rest.append(argument);
            continue;
        }
        if (i + 1 == arguments.size()) {
            throw std::invalid_argument(argument.toStdString() + " wants a value");
        }
        const QString value = arguments.at(++i);
        if (argument == u"--instance-option") {
            choice.options.append(value);
            continue;
        }
        bool ok = false;
        choice.count = value.toInt(&ok);
        if (!ok || choice.count < 1 || choice.count > maxInstances) {
            throw std::invalid_argument("--instances wants a count from 1 to 16");
        }
    }
    arguments = rest;
    return choice;
}

// The instances of one run, each on a loopback port of its own, ended with this object. A run
// spreads its sockets by index: the k-th socket of a kind goes to instance k modulo the count,
// so that with one instance everything goes where it always went.
class ServiceInstances {
  public:
    ServiceInstances(const QString& path, const InstanceChoice& choice,
                     const QStringList& options) {
        for (int i = 0; i < choice.count; ++i) {
            instances_.push_back(std::make_unique<ServiceProcess>(path, options + choice.options));
        }
    }

    std::size_t size() const { return instances_.size(); }
    const ServiceProcess& operator[](std::size_t index) const {
        return *instances_[index % instances_.size()];
    }

  private:
    std::vector<std::unique_ptr<ServiceProcess>> instances_;
};

}  // namespace vornik::bench
