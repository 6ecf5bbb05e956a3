/*
 * Checks how a host PIN is turned into a digest, how a PIN is matched against it, and how the
 * digest reaches the settings. A digest is text with four fields parted by dollar signs: scheme,
 * iteration count, base64 salt and base64 key. The table test spoils a good digest in several ways
 * and expects a refusal each time, while the settings test passes one through the command line and
 * the environment.
 */
#include <QtTest>

#include "platform/Settings.h"
#include "scoring/HostPin.h"

class HostPinTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheRightPinMatchesItsDigest_data()
    {
        const QString digest = HostPin::digest(QStringLiteral("2468"));
        QStringList parts = digest.split(QLatin1Char('$'));
        QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
        // Flipping one bit keeps the key's length and its base64 valid, so only comparing the key
        // bytes can refuse this row.
        key[0] = char(key[0] ^ 1);
        const QString tampered =
            QStringList{parts[0], parts[1], parts[2], QString::fromLatin1(key.toBase64())}.join(
                QLatin1Char('$'));

        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("matches");
        QTest::newRow("right pin") << digest << "2468" << true;
        QTest::newRow("wrong pin") << digest << "2469" << false;
        QTest::newRow("empty pin") << digest << "" << false;
        // Setting and PIN are equal strings here, so a fallback to plain comparison would wrongly
        // match.
        QTest::newRow("the pin itself as the setting") << "2468"
                                                       << "2468" << false;
        // An unset PIN must not be opened by typing nothing.
        QTest::newRow("empty setting") << ""
                                       << "" << false;
        QTest::newRow("tampered key") << tampered << "2468" << false;
        QTest::newRow("no iterations")
            << parts[0] + "$0$" + parts[2] + "$" + parts[3] << "2468" << false;
        // More than a check may spend on the main thread.
        QTest::newRow("ten million iterations")
            << parts[0] + "$10000000$" + parts[2] + "$" + parts[3] << "2468" << false;
    }

    void onlyTheRightPinMatchesItsDigest()
    {
        QFETCH(QString, setting);
        QFETCH(QString, pin);
        QFETCH(bool, matches);
        QCOMPARE(HostPin::matches(setting, pin), matches);
    }

    void digestsAreSaltedAndNeverHoldThePin()
    {
        const QString first = HostPin::digest(QStringLiteral("2468"));
        const QString second = HostPin::digest(QStringLiteral("2468"));
        // The salt differs on each call, so digests of one PIN cannot be compared as strings; use
        // matches().
        QVERIFY(first != second);
        QVERIFY(HostPin::isDigest(first) && HostPin::matches(second, QStringLiteral("2468")));
        QVERIFY(!first.contains(QStringLiteral("2468")));
        // A known salt gives a known digest, so a setting made elsewhere keeps working.
        QCOMPARE(HostPin::digest(QStringLiteral("1234"), QByteArray("salt"), 1).section('$', 0, 2),
                 QStringLiteral("pbkdf2-sha256$1$c2FsdA=="));
    }

    void theSettingComesFromTheUsualSources()
    {
        const QString digest = HostPin::digest(QStringLiteral("2468"));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("LARKWAY_CONFIG"), QStringLiteral("/nonexistent"));
        QCOMPARE(Settings::load({"larkway"}, environment).hostPin, QString());
        QCOMPARE(Settings::load({"larkway", "--host-pin", digest}, environment).hostPin, digest);
        // Added only now, so the empty default and the option above are each seen without the
        // variable.
        environment.insert(QStringLiteral("LARKWAY_HOST_PIN"), digest);
        QCOMPARE(Settings::load({"larkway"}, environment).hostPin, digest);
        QVERIFY(Settings::load({"larkway", "--hash-host-pin"}, environment).hashHostPin);
    }
};

QTEST_MAIN(HostPinTest)
#include "tst_hostpin.moc"
