#pragma once

#include <cstdio>
#include <optional>

#include <QByteArray>

namespace vornik::service {

// A new password: from a terminal, asked twice on `prompt` with echo off; from anything else,
// the first line, for scripts. Nothing when none was given or the two did not agree.
std::optional<QByteArray> readNewPassword(std::FILE* in, std::FILE* prompt);

}  // namespace vornik::service
