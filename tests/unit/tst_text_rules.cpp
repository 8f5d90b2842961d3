/*
 * Checks two rules through tables of input and expected text: how a typed phone number is brought
 * to one local form, and which Arabic noun form goes with a number. A last test covers hiding a
 * phone number. The functions are called directly, with no server or shared state, so rows can be
 * added in any order.
 */
#include "core/localization/arabic_count.h"
#include "core/utils/phone_number.h"

#include <QTest>

// Small rules about texts that every page shares.
class TestTextRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void phoneNumbersHaveOneForm_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: refused
        QTest::newRow("as kept") << "0790000001"
                                 << "0790000001";
        // Nine digits starting with 7 only lack the leading 0, which is put back.
        QTest::newRow("without the 0") << "790000001"
                                       << "0790000001";
        // 962 is cut off and a 0 put before the remaining 790000001.
        QTest::newRow("plus country code") << "+962790000001"
                                           << "0790000001";
        QTest::newRow("00 country code") << "00962790000001"
                                         << "0790000001";
        QTest::newRow("bare country code") << "962790000001"
                                           << "0790000001";
        // Refused: what follows the country code must start with 7, and a 0 there is not dropped.
        QTest::newRow("country code and the 0") << "+9620790000001"
                                                << "";
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٠٧٩٠٠٠٠٠٠١") << "0790000001";
        QTest::newRow("Eastern Arabic-Indic digits") << QString::fromUtf8("۷۹۰۰۰۰۰۰۱") << "0790000001";
        QTest::newRow("spaces and dashes") << " 079-000 0001 "
                                           << "0790000001";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("too short") << "79000001"
                                   << "";
        QTest::newRow("too long") << "07900000011"
                                  << "";
        // The length fits the form without the 0, but the first digit must be 7.
        QTest::newRow("nine digits not a mobile") << "690000001"
                                                  << "";
        QTest::newRow("ten digits not a mobile") << "0690000001"
                                                 << "";
        QTest::newRow("letters") << "07900a0001"
                                 << "";
        // A plus is accepted only at the front; it is not skipped like a space or dash.
        QTest::newRow("plus inside") << "0790+00001"
                                     << "";
        QTest::newRow("other country") << "+9710790000001"
                                       << "";
    }
    void phoneNumbersHaveOneForm() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // A refusal becomes empty text here, matching the empty cells of the table.
        QCOMPARE(PhoneNumber::normalised(typed).value_or(QString()), sent);
    }

    // Counted nouns agree with their number as Arabic wants.
    void countedNouns_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("minutesAgo");
        QTest::addColumn<QString>("students");
        QTest::newRow("0") << qint64(0) << "0 دقيقة"
                           << "0 طالب";
        // For 1 and 2 the noun form itself tells the number, so no digit is written.
        QTest::newRow("1") << qint64(1) << "دقيقة"
                           << "طالب واحد";
        QTest::newRow("2") << qint64(2) << "دقيقتين"
                           << "طالبان";
        QTest::newRow("3") << qint64(3) << "3 دقائق"
                           << "3 طلاب";
        QTest::newRow("10") << qint64(10) << "10 دقائق"
                            << "10 طلاب";
        // From 11 to 99 the noun is singular again with another ending, visible in the students
        // column only.
        QTest::newRow("11") << qint64(11) << "11 دقيقة"
                            << "11 طالباً";
        QTest::newRow("99") << qint64(99) << "99 دقيقة"
                            << "99 طالباً";
        QTest::newRow("100") << qint64(100) << "100 دقيقة"
                             << "100 طالب";
        // The dual belongs to 2 alone; 102 takes the form of 100.
        QTest::newRow("102") << qint64(102) << "102 دقيقة"
                             << "102 طالب";
        // Above 100 the last two digits decide: 103 follows 3, and 111 follows 11.
        QTest::newRow("103") << qint64(103) << "103 دقائق"
                             << "103 طلاب";
        QTest::newRow("111") << qint64(111) << "111 دقيقة"
                             << "111 طالباً";
    }
    void countedNouns() {
        QFETCH(qint64, n);
        QFETCH(QString, minutesAgo);
        QFETCH(QString, students);
        QCOMPARE(ArabicCount::of(n, ArabicCount::kMinutesAgo), minutesAgo);
        QCOMPARE(ArabicCount::of(n, ArabicCount::kStudents), students);
    }

    void phoneNumberMaskedButLastThree() {
        // Ten digits less three leave seven stars. Text shorter than three characters comes back
        // unchanged.
        QCOMPARE(PhoneNumber::masked(QStringLiteral("0790000123")), QStringLiteral("*******123"));
        QCOMPARE(PhoneNumber::masked(QStringLiteral("12")), QStringLiteral("12"));
    }
};

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_text_rules.moc"
