/*
 * Turns an hour into ten digits by arithmetic alone, so two calls within the same hour agree.
 */
#include "uikit/servicecode.h"

QString ServiceCode(const QDateTime& when)
{
    const QString d = when.toString(QStringLiteral("yyMMddHH"));
    QString code;
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const int digit = (d.at(i).digitValue() + kFixedServiceCode.at(i % 4).digitValue() + i) % 10;
        sum += digit;
        code += QChar('0' + digit);
    }
    // A digit sum of 40 gives 307 mod 100 = 7, padded to 07.
    code += QStringLiteral("%1").arg((7 * sum + 27) % 100, 2, 10, QChar('0'));
    return code;
}
