#include <QtTest>

#include "store/HexRecord.h"

#include <cstdio>

class HexRecordTest : public QObject {
    Q_OBJECT

private slots:
    void stringFromHexString_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("text");
        QTest::newRow("record") << "73746172747c317c3330" << true << "start|1|30";
        QTest::newRow("upper and lower case") << "4A4b" << true << "JK";
        QTest::newRow("empty") << "" << true << "";
        QTest::newRow("odd length") << "73746172747c317c333" << false << QString();
        QTest::newRow("single digit") << "7" << false << QString();
        // Pairs are read the way "%x" reads them: blanks skipped, digits taken until a non-digit,
        // no digit at all giving 0.
        QTest::newRow("no hex digit") << "zz41" << true << QString(QChar(0)) + "A";
        QTest::newRow("digit then junk") << "7g41" << true << QString(QChar(7)) + "A";
        QTest::newRow("blank then digit") << " 741" << true << QString(QChar(7)) + "A";
        QTest::newRow("zero byte") << "410042" << true << QStringLiteral("A") + QChar(0) + "B";
        // Above 127: UTF-8 when the whole payload is valid UTF-8, else one Latin-1 character each.
        QTest::newRow("utf-8 accent") << "43c3a9" << true << QString::fromUtf8("Cé");
        QTest::newRow("utf-8 euro") << "e282ac" << true << QString::fromUtf8("€");
        QTest::newRow("utf-8 outside the basic plane")
            << "f09f8e89" << true << QString::fromUtf8("🎉");
        QTest::newRow("latin-1 byte") << "43e9" << true << QString::fromUtf8("Cé");
        QTest::newRow("valid then invalid") << "c3a9e9" << true << QString::fromUtf8("Ã©é");
        QTest::newRow("overlong slash is no slash") << "c0af" << true << QString::fromUtf8("À¯");
        QTest::newRow("cut off sequence") << "41e282" << true << QString::fromUtf8("Aâ\u0082");
    }
    void stringFromHexString()
    {
        QFETCH(QString, hex);
        QFETCH(bool, decodes);
        QFETCH(QString, text);
        const std::optional<QString> decoded = ::stringFromHexString(hex);
        QCOMPARE(decoded.has_value(), decodes);
        if (decodes)
            QCOMPARE(*decoded, text);
        // A feed hands over the same hex as UTF-8 bytes.
        QCOMPARE(::stringFromHexString(QByteArrayView(hex.toUtf8())), decoded);
    }

    // Hex text that is not ASCII reads as its characters' Latin-1 bytes, from text or from
    // UTF-8 bytes: an odd count of characters is odd however many bytes they take.
    void nonAsciiHexReadsAsText_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("accent in a pair") << QString::fromUtf8("4\u00e941") << true;
        QTest::newRow("odd characters, even bytes") << QString::fromUtf8("4\u00e91") << false;
        QTest::newRow("beyond latin-1") << QString::fromUtf8("\u20ac1") << true;
    }
    void nonAsciiHexReadsAsText()
    {
        QFETCH(QString, hex);
        QFETCH(bool, decodes);
        const std::optional<QString> decoded = ::stringFromHexString(hex);
        QCOMPARE(decoded.has_value(), decodes);
        QCOMPARE(::stringFromHexString(QByteArrayView(hex.toUtf8())), decoded);
    }

    void roundTripOfEveryByteBelow128()
    {
        QByteArray bytes;
        for (int c = 0; c < 128; ++c)
            bytes.append(char(c));
        QCOMPARE(::stringFromHexString(QString::fromLatin1(bytes.toHex())),
                 QString::fromLatin1(bytes));
    }

    // Every two-character text reads as the byte sscanf's "%x" makes of it.
    void everyPairReadsLikeScanf()
    {
        for (int first = 1; first < 128; ++first) {
            for (int second = 1; second < 128; ++second) {
                const char pair[3] = {char(first), char(second), '\0'};
                unsigned int expected = 0;
                if (std::sscanf(pair, "%x", &expected) != 1)
                    expected = 0;
                const auto decoded = ::stringFromHexString(QString::fromLatin1(pair, 2));
                QVERIFY(decoded && decoded->size() == 1);
                if (decoded->at(0).unicode() != (expected & 0xFF))
                    QFAIL(qPrintable(QStringLiteral("pair %1%2").arg(QChar(first), QChar(second))));
            }
        }
    }
};

QTEST_GUILESS_MAIN(HexRecordTest)
#include "tst_hexrecord.moc"
