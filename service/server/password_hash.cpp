/*
 * Makes and checks password strings with libsodium, whose initialization both functions confirm
 * before any other call to it.
 */
#include "server/password_hash.h"

#include <sodium.h>

namespace vornik::service {

namespace {

bool sodiumReady() {
    // sodium_init may be called again and from any thread; it tells of failure only.
    return sodium_init() >= 0;
}

}  // namespace

QByteArray hashPassword(const QByteArray& password) {
    if (!sodiumReady()) return {};
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(
            hash, password.constData(), static_cast<unsigned long long>(password.size()),
            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return {};
    }
    // The library ends the string with a zero byte, where this copy stops.
    return QByteArray(hash);
}

bool passwordMatches(const QByteArray& hash, const QByteArray& password) {
    // The prefix also turns away the empty result of a failed hashPassword, so an account stored
    // with it matches no password.
    if (!sodiumReady() || !hash.startsWith("$argon2id$")) return false;
    return crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

}  // namespace vornik::service
