/*
 * Checks the compiled-in text catalogue, a table of 2048 entries in three languages: 0 simplified
 * Chinese, 1 English, 2 traditional Chinese. A null string marks a cell that was never filled, an
 * empty one a cell filled with no text, and several tests depend on that difference. The set-up
 * fills the global table once, and the later slots read it directly or through LanStr. The parser
 * is tried on separate arrays, so malformed input never reaches the global table. The last test
 * compares the characters of all texts with the panel's font.
 */
#include "core/catalogue.h"
#include "core/wizardpara.h"

#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The entries the catalogue fills: 0..673 but a few gaps, 1000..1014 but 1008, and the
// program's own texts from 1020.
QSet<int> FilledEntries()
{
    QSet<int> filled;
    for (int n = 0; n <= 673; ++n)
        filled.insert(n);
    // Gaps are taken out after the range that covers them has been inserted; the other way round
    // they would be filled again.
    for (int n : {153, 321, 322})
        filled.remove(n);
    for (int n = 530; n <= 539; ++n)
        filled.remove(n);
    for (int n = 1000; n <= 1014; ++n)
        filled.insert(n);
    filled.remove(1008);
    filled.insert(1020);  // a store found broken at the start and begun afresh
    for (int n = 1030; n <= 1033; ++n)
        filled.insert(n);  // Wi-Fi fields the supplicant would refuse
    filled.insert(1034);  // a store held by another program at the start
    filled.insert(1035);  // a cycle input that came while a detection ran
    for (int n = 1040; n <= 1042; ++n)
        filled.insert(n);  // statistics counts left out while their file cannot be read
    for (int n = 1043; n <= 1046; ++n)
        filled.insert(n);  // a screen's line for a store file that does not read
    for (int n = 1047; n <= 1049; ++n)
        filled.insert(n);  // the statistics export's closing box: ended days that wait
    return filled;
}

// Collects the numbered placeholders, percent sign included, as a set, so neither their order nor
// a repetition matters. "%5 / %4" and "%4 / %5" give the same result, and a percent sign without
// digits is ignored.
QSet<QString> Placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+)"));
    QSet<QString> found;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
        found.insert(m.captured(0));
    return found;
}

}  // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nullAndEmptyStayApart_data();
    void nullAndEmptyStayApart();
    void spotRows_data();
    void spotRows();
    void onlyTheListedEntriesAreFilled();
    void placeholdersAgreeAcrossLanguages();
    void readingOutsideTheTableIsEmpty();
    void malformedTablesAreRefused_data();
    void malformedTablesAreRefused();
    void panelFontCoversEveryText();
};

void TestCatalogue::initTestCase()
{
    QFile table(QStringLiteral(":/catalogue/catalogue.tsv"));
    // The file object above only holds the path. Opening it has to wait until this call has
    // registered the resource.
    FillLanStr();  // also registers the compiled-in table
    QVERIFY(table.open(QIODevice::ReadOnly));
    // Static keeps these 6144 strings off the stack. The parse result is not used further; this
    // second parse brings out the parser's error message, and a failure here stops the remaining
    // tests from running.
    static QString scratch[2048][3];
    QString error;
    QVERIFY2(ParseLanTable(table.readAll(), scratch, &error), qPrintable(error));
}

void TestCatalogue::nullAndEmptyStayApart_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("lan");
    QTest::addColumn<QString>("kind");  // "null", "empty" or "filled"

    // Used by nothing: their English texts stay empty.
    for (int n : {646, 647, 648}) {
        QTest::addRow("%d English empty", n) << n << 1 << "empty";
        QTest::addRow("%d Chinese filled", n) << n << 0 << "filled";
        QTest::addRow("%d traditional filled", n) << n << 2 << "filled";
    }
    // Shown on controls, boxes and record lines: filled in every language.
    for (int n : {1011, 1012, 1013, 612}) {
        for (int lan = 0; lan < 3; ++lan)
            QTest::addRow("%d/%d filled", n, lan) << n << lan << "filled";
    }
    for (int n = 586; n <= 591; ++n)
        QTest::addRow("%d traditional filled", n) << n << 2 << "filled";
    for (int n = 669; n <= 673; ++n)
        QTest::addRow("%d traditional filled", n) << n << 2 << "filled";
    // Samples from the gaps and their edges: 674 follows the last entry of the first range, 1015
    // the last of the second, and 2047 is the highest index of the table.
    for (int n : {153, 321, 322, 530, 539, 674, 999, 1008, 1015, 2047})
        for (int lan = 0; lan < 3; ++lan)
            QTest::addRow("%d/%d never filled", n, lan) << n << lan << "null";
}

void TestCatalogue::nullAndEmptyStayApart()
{
    QFETCH(int, entry);
    QFETCH(int, lan);
    QFETCH(QString, kind);
    // Reads the array itself rather than LanStr, since the subject is what the cell holds.
    const QString& text = gaLanStr[entry][lan];
    // QString's == treats null and empty as equal, so a plain comparison could not tell these
    // kinds apart. For the same reason the empty case needs both checks: isEmpty is also true for
    // a null string.
    if (kind == "null") {
        QVERIFY(text.isNull());
    } else if (kind == "empty") {
        QVERIFY(!text.isNull());
        QVERIFY(text.isEmpty());
    } else {
        QVERIFY(!text.isEmpty());
    }
}

// Samples whose exact characters matter: leading and doubled blanks, CR LF against a bare line
// feed, inner quotes and full-width punctuation. Tidying the white space of a text in the table
// makes its row fail.
void TestCatalogue::spotRows_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("lan");
    QTest::addColumn<QString>("text");

    QTest::newRow("0 zh") << 0 << 0 << QString::fromUtf8("相机参数文件打开错误！");
    QTest::newRow("0 tw") << 0 << 2 << QString::fromUtf8("相機參數檔打開錯誤！");
    QTest::newRow("1 zh line feed") << 1 << 0 << QString::fromUtf8("区域参数文件错误，请还原\n参数组或联系供应商！");
    QTest::newRow("1 en CR LF and blanks")
        << 1 << 1
        << QString("Regional parameter file error, \r\n please restore the Parameter Group \r\n or contact the supplier!");
    QTest::newRow("1 tw") << 1 << 2 << QString::fromUtf8("區域參數檔錯誤，請還原\n參數組或聯繫供應商！");
    QTest::newRow("16 zh padded") << 16 << 0 << QString::fromUtf8(" 保    留 ");
    QTest::newRow("16 en") << 16 << 1 << QString("Reserved");
    QTest::newRow("16 tw padded") << 16 << 2 << QString::fromUtf8(" 保    留 ");
    QTest::newRow("23 zh padded") << 23 << 0 << QString::fromUtf8(" 灵敏度 ");
    QTest::newRow("23 en") << 23 << 1 << QString("Sensitivity");
    QTest::newRow("23 tw padded") << 23 << 2 << QString::fromUtf8(" 靈敏度 ");
    QTest::newRow("68 en inner quotes") << 68 << 1
                                        << QString("If you want to delete the first \r\ntemplate, please click \"Resample\"!");
    QTest::newRow("296 en inner quotes") << 296 << 1 << QString("Please click on \"OK\" to exit!");
    QTest::newRow("86 en full-width comma") << 86 << 1
                                            << QString::fromUtf8("，Changing the maximum gradation from %1 to %2");
    QTest::newRow("345 en typographic quote") << 345 << 1 << QString::fromUtf8("delay” setting");
    QTest::newRow("512 en full-width mark") << 512 << 1
                                            << QString::fromUtf8("No select was made for \r\n the last detection！");
    QTest::newRow("458 en bare line feed") << 458 << 1 << QString("calibrate \n touch screen");
    QTest::newRow("204 en leading blanks") << 204 << 1 << QString("  Break");
    // The placeholders are out of numeric order here. QString::arg replaces the lowest number
    // first, so a value finds its place by number, not by position in the text.
    QTest::newRow("218 en doubled blanks") << 218 << 1 << QString("camera %1 detection %2 %3  %5 / %4    %6");
    QTest::newRow("612 en") << 612 << 1 << QString("User");
    // The traditional texts once left blank: the simplified ones in traditional characters.
    QTest::newRow("587 tw") << 587 << 2 << QString::fromUtf8("相機已斷開連接！");
    QTest::newRow("588 tw") << 588 << 2 << QString::fromUtf8("相機已重新連接！");
    QTest::newRow("589 tw") << 589 << 2 << QString::fromUtf8("IO通訊異常，請排除故障！");
    QTest::newRow("590 tw") << 590 << 2 << QString::fromUtf8("IO通訊異常，現已重新連接.");
    QTest::newRow("591 tw") << 591 << 2 << QString::fromUtf8("IO通訊異常提示");
    QTest::newRow("669 tw") << 669 << 2 << QString::fromUtf8("存圖設置");
    QTest::newRow("671 tw line feed") << 671 << 2 << QString::fromUtf8("存圖磁盤已拔出或接觸不良，\n請確認！");
    QTest::newRow("150 zh") << 150 << 0 << QString::fromUtf8("程序启动，相机数%1");
    QTest::newRow("150 tw") << 150 << 2 << QString::fromUtf8("程式啟動，相機數%1");
    QTest::newRow("154 tw") << 154 << 2 << QString::fromUtf8("高級用戶");
    QTest::newRow("156 zh") << 156 << 0 << QString::fromUtf8("未登录");
    QTest::newRow("589 zh") << 589 << 0 << QString::fromUtf8("IO通讯异常，请排除故障！");
    QTest::newRow("590 zh") << 590 << 0 << QString::fromUtf8("IO通讯异常，现已重新连接.");
    // One text serves all three languages, so English shows Chinese characters for this entry as
    // well.
    for (int lan = 0; lan < 3; ++lan)
        QTest::addRow("656 same in all, %d", lan) << 656 << lan << QString::fromUtf8("NG次数设定");
    // The I/O page's switches say in English what each switches, and the traditional
    // texts of these check boxes are in traditional characters.
    QTest::newRow("642 en") << 642 << 1 << QString("Clamp pulse when NG in mold, no alarm stop");
    QTest::newRow("642 tw") << 642 << 2 << QString::fromUtf8("模腔檢測NG時合模輸出脈衝，不發警報停機");
    QTest::newRow("645 en") << 645 << 1 << QString("With OK/NG pulses, OK to clamp, NG to ejector");
    QTest::newRow("645 tw") << 645 << 2 << QString::fromUtf8("啟用OK和NG各輸出脈衝後,OK輸出合模，NG輸出頂針");
    QTest::newRow("1011 tw") << 1011 << 2 << QString::fromUtf8("外部觸發NG時切為連續擷取");
    QTest::newRow("1012 tw") << 1012 << 2 << QString::fromUtf8("連續擷取定時檢測");
    QTest::newRow("1013 tw") << 1013 << 2 << QString::fromUtf8("成品檢測不發警報停機，分別輸出NG和OK");
    // Texts that other screens and records rely on.
    QTest::newRow("286 en names the group") << 286 << 1 << QString("Restore the parameter group to %1");
    QTest::newRow("286 zh") << 286 << 0 << QString::fromUtf8("参数组还原为%1");
    QTest::newRow("317 zh") << 317 << 0 << QString::fromUtf8("简体中文");
    QTest::newRow("317 en") << 317 << 1 << QString("English");
    QTest::newRow("317 tw") << 317 << 2 << QString::fromUtf8("繁體中文");
    QTest::newRow("460 first cavity") << 460 << 0 << QString::fromUtf8("模腔1");
    QTest::newRow("467 eighth cavity") << 467 << 0 << QString::fromUtf8("模腔8");
    QTest::newRow("596 ninth cavity") << 596 << 0 << QString::fromUtf8("模腔9");
    QTest::newRow("603 last cavity") << 603 << 0 << QString::fromUtf8("模腔16");
    QTest::newRow("542 zh") << 542 << 0 << QString::fromUtf8("OK总数");
    QTest::newRow("543 zh") << 543 << 0 << QString::fromUtf8("NG总数");
    QTest::newRow("547 zh") << 547 << 0 << QString::fromUtf8("生产总数");
    QTest::newRow("567 zh") << 567 << 0 << QString::fromUtf8("总计");
    QTest::newRow("574 zh") << 574 << 0 << QString::fromUtf8("确定要开始跳过%1次检测吗?");
    QTest::newRow("574 en names the count") << 574 << 1 << QString("Start skipping %1 detections?");
    QTest::newRow("612 zh") << 612 << 0 << QString::fromUtf8("当前");
    QTest::newRow("642 zh") << 642 << 0 << QString::fromUtf8("模腔检测NG时合模输出脉冲，不报警停机");
    QTest::newRow("645 zh") << 645 << 0 << QString::fromUtf8("启用OK和NG各输出脉冲后,OK输出合模，NG输出顶针");
    QTest::newRow("1005 zh") << 1005 << 0 << QString::fromUtf8("%1检测");
    QTest::newRow("1012 zh") << 1012 << 0 << QString::fromUtf8("连续采集定时检测");
}

void TestCatalogue::spotRows()
{
    QFETCH(int, entry);
    QFETCH(int, lan);
    QFETCH(QString, text);
    QCOMPARE(gaLanStr[entry][lan], text);
    // The bounds-checked reader has to return the same text as the cell compared above.
    QCOMPARE(LanStr(entry, lan), text);
}

void TestCatalogue::onlyTheListedEntriesAreFilled()
{
    // An entry added to the catalogue must also be added to FilledEntries, or this test fails; so
    // must a removed one be taken out of it.
    const QSet<int> filled = FilledEntries();
    for (int n = 0; n < 2048; ++n) {
        const bool listed = filled.contains(n);
        for (int lan = 0; lan < 3; ++lan) {
            // A listed entry must not be null and an unlisted one must be null, so the two flags
            // have to differ. An empty text counts as filled: the English of 646 passes here.
            QVERIFY2(gaLanStr[n][lan].isNull() != listed,
                     qPrintable(QStringLiteral("entry %1 language %2").arg(n).arg(lan)));
        }
    }
}

void TestCatalogue::placeholdersAgreeAcrossLanguages()
{
    for (int n = 0; n < 2048; ++n) {
        // English is the reference, so an entry without it has nothing to compare with. Whether it
        // ought to be filled is the concern of onlyTheListedEntriesAreFilled.
        if (gaLanStr[n][1].isNull())
            continue;
        const QSet<QString> english = Placeholders(gaLanStr[n][1]);
        for (int lan : {0, 2}) {
            const QString& text = gaLanStr[n][lan];
            // An empty translation passes only where English has no placeholder either; otherwise
            // a value the program inserts would be lost. Entry 574 has %1 in both Chinese and
            // English, so its sets agree.
            if (text.isNull() || (text.isEmpty() && english.isEmpty()))
                continue;
            QVERIFY2(Placeholders(text) == english,
                     qPrintable(QStringLiteral("entry %1 language %2: %3").arg(n).arg(lan).arg(text)));
        }
    }
}

void TestCatalogue::readingOutsideTheTableIsEmpty()
{
    // Covers both sides of the valid range 0..2047; the languages below are tried the same way
    // around 0..2.
    for (int entry : {-1, 2048, 100000})
        QVERIFY(LanStr(entry, 0).isEmpty());
    for (int lan : {-1, 3})
        QVERIFY(LanStr(0, lan).isEmpty());

    // The one-argument LanStr looks at gLan on each call, so changing the global is enough to
    // switch language. The old value is put back for the tests that follow.
    const int saved = gLan;
    for (int lan = 0; lan < 3; ++lan) {
        gLan = lan;
        QCOMPARE(LanStr(150), gaLanStr[150][lan]);
    }
    gLan = 7;  // a corrupt setting reads as nothing, not past the array
    QVERIFY(LanStr(150).isEmpty());
    gLan = saved;
}

void TestCatalogue::malformedTablesAreRefused_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("accepted");

    // Gathers what the parser accepts: a # line, a blank line, both line endings, escapes, "" for
    // an empty text and a bare dash for none. 2047 is the highest entry allowed, and 2048 is
    // refused below.
    QTest::newRow("good") << QByteArray("# note\n\n5\t\"a\\r\\nb\"\t\"\"\t-\r\n2047\t\"\\\\\\t\"\t\"x\"\t\"y\"\n") << true;
    QTest::newRow("three fields") << QByteArray("5\t\"a\"\t\"b\"\n") << false;
    QTest::newRow("five fields") << QByteArray("5\t\"a\"\t\"b\"\t\"c\"\t\"d\"\n") << false;
    QTest::newRow("entry past the table") << QByteArray("2048\t\"a\"\t\"b\"\t\"c\"\n") << false;
    QTest::newRow("negative entry") << QByteArray("-1\t\"a\"\t\"b\"\t\"c\"\n") << false;
    QTest::newRow("entry not a number") << QByteArray("x5\t\"a\"\t\"b\"\t\"c\"\n") << false;
    // A repeated entry is refused rather than letting the later line replace the earlier one.
    QTest::newRow("entry twice") << QByteArray("5\t\"a\"\t\"b\"\t\"c\"\n5\t\"d\"\t\"e\"\t\"f\"\n") << false;
    QTest::newRow("unquoted text") << QByteArray("5\ta\t\"b\"\t\"c\"\n") << false;
    // A single quote character both begins and ends this field, so looking at the first and last
    // character alone would take it for quoted text.
    QTest::newRow("lone quote") << QByteArray("5\t\"\t\"b\"\t\"c\"\n") << false;
    QTest::newRow("unknown escape") << QByteArray("5\t\"a\\x\"\t\"b\"\t\"c\"\n") << false;
    // The field is "a\" as the parser sees it: the backslash is the last character between the
    // quotes, with nothing left to escape.
    QTest::newRow("backslash at the end") << QByteArray("5\t\"a\\\"\t\"b\"\t\"c\"\n") << false;
    // The bytes FF and FE never occur in valid UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("5\t\"\xff\xfe\"\t\"b\"\t\"c\"\n") << false;
}

void TestCatalogue::malformedTablesAreRefused()
{
    QFETCH(QByteArray, table);
    QFETCH(bool, accepted);
    static QString texts[2048][3];
    // The static array keeps what an earlier row wrote. Without clearing it, a leftover could pass
    // for a result of this parse, and the null checks below would mean nothing.
    for (auto& entry : texts)
        for (QString& text : entry)
            text = QString();
    QString error;
    QCOMPARE(ParseLanTable(table, texts, &error), accepted);
    if (!accepted) {
        // A refusal must say where or why: the message starts with the line, or names UTF-8. What
        // the array holds after a refusal is not checked.
        QVERIFY(error.startsWith("line ") || error.contains("UTF-8"));
        return;
    }
    QCOMPARE(texts[5][0], QString("a\r\nb"));
    // The quoted empty field has to arrive as empty but not null, and the dash two lines on as
    // null.
    QVERIFY(!texts[5][1].isNull());
    QVERIFY(texts[5][1].isEmpty());
    QVERIFY(texts[5][2].isNull());
    // The table's text is two backslashes and then \t, which decodes to one backslash and a tab.
    QCOMPARE(texts[2047][0], QString("\\\t"));
    // Entry 4 has no line in the table, so its cell must stay untouched.
    QVERIFY(texts[4][0].isNull());
}

void TestCatalogue::panelFontCoversEveryText()
{
    // Found by its name as the panel finds it; no other font may stand in for it.
    QFont wanted(QString::fromLatin1(kPanelFontFamily), 20);
    // Without this, Qt may take missing glyphs from another font, and a gap in the panel's font
    // would go unnoticed.
    wanted.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont font = QRawFont::fromFont(wanted);
    QVERIFY2(font.isValid(), kPanelFontFamily);
    // Font matching can settle on a different family when the wanted one is absent, and that font
    // would still be valid; only the name shows it.
    QCOMPARE(font.familyName(), QString::fromLatin1(kPanelFontFamily));

    QSet<uint> missing;
    for (int n = 0; n < 2048; ++n) {
        for (int lan = 0; lan < 3; ++lan) {
            // Works on whole code points, because a character beyond U+FFFF takes two QChars and
            // neither half could be looked up alone. Null cells give an empty list and need no
            // check of their own.
            for (uint ucs4 : gaLanStr[n][lan].toUcs4()) {
                // Carriage return and line feed break lines and are not drawn, so the font need
                // not have them.
                if (ucs4 != '\r' && ucs4 != '\n' && !font.supportsCharacter(ucs4))
                    missing.insert(ucs4);
            }
        }
    }
    // The missing characters are gathered first and reported together, each once, as at least four
    // hex digits: a full-width comma would read U+ff0c.
    QStringList shown;
    for (uint ucs4 : missing)
        shown << QStringLiteral("U+%1").arg(ucs4, 4, 16, QLatin1Char('0'));
    QVERIFY2(missing.isEmpty(), qPrintable(shown.join(' ')));
}

// The font test needs a GUI application object, so the guiless main would not do here.
QTEST_MAIN(TestCatalogue)
#include "test_catalogue.moc"
