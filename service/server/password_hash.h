#pragma once

#include <QByteArray>

namespace vornik::service {

// Passwords kept as Argon2id strings ("$argon2id$..."), each with its own salt and cost, so
// that a stolen accounts file does not give the passwords away.

// The string to keep for `password`; empty when the hashing library could not run.
QByteArray hashPassword(const QByteArray& password);

// Whether `password` is the one `hash` was made from. Takes the same time whatever part of
// the password is right; a hash that is no Argon2id string matches nothing.
bool passwordMatches(const QByteArray& hash, const QByteArray& password);

}  // namespace vornik::service
