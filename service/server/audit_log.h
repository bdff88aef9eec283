#pragma once

#include <memory>

#include <QString>

#include "rules/audit_record.h"

namespace vornik::service {

// Where the audit records of visits go. Records hold personal data, so they are kept only
// when asked for.
class AuditLog {
  public:
    virtual ~AuditLog() = default;
    virtual void write(const AuditRecord& record) = 0;
};

// Under systemd, the journal, each member a field of its own; elsewhere, one JSON object a line
// appended to `file`, which only its owner may read. Nothing when that file cannot be opened.
std::unique_ptr<AuditLog> openAuditLog(const QString& file);

}  // namespace vornik::service
