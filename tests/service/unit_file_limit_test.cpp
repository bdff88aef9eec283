// The shipped unit and the service's default connection cap agree: the cap fits below the
// open files the unit gives, so the service never lowers it on a default install.
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "server/connection_limits.h"
#include "server/file_limit.h"

namespace vornik::service {
namespace {

TEST(ServiceUnit, GivesMoreOpenFilesThanTheDefaultConnectionCapNeeds) {
    QFile unit(QStringLiteral(VORNIK_SERVICE_UNIT));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch limit = QRegularExpression(QStringLiteral("^LimitNOFILE=(\\d+)$"),
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromUtf8(unit.readAll()));
    ASSERT_TRUE(limit.hasMatch());
    EXPECT_GE(limit.captured(1).toInt(), ConnectionLimits{}.total + filesBesideConnections);
}

}  // namespace
}  // namespace vornik::service
