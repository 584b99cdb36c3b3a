// Every catalogue entry the program reads shows a text in every language. Which entries
// it reads is worked out from the program itself: the entry arguments of its LanStr calls
// in the sources (through the constants, arrays and entry-taking functions they name)
// and the control tables the screens are built from.
#include "buildpaths.h"
#include "camera/regionpanel.h"
#include "core/catalogue.h"
#include "core/wizardparafields.h"
#include "settings/settingscontrols.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// The text with its comments blanked out; string and character literals stay.
QString WithoutComments(const QString& text)
{
    QString out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == '/' && next == '/')
                state = Line;
            else if (c == '/' && next == '*')
                state = Block;
            else if (c == '"')
                state = String;
            else if (c == '\'' && !(i > 0 && out[i - 1].isLetterOrNumber()))  // not a digit separator
                state = Char;
            break;
        case Line:
            if (c == '\n')
                state = Code;
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = Code;
            }
            break;
        case String:
        case Char:
            if (c == '\\')
                ++i;
            else if (c == (state == String ? '"' : '\''))
                state = Code;
            continue;
        }
        if (state == Line || state == Block)
            out[i] = c == '\n' ? c : QChar(' ');
    }
    return out;
}

// The arguments of the call whose opening parenthesis stands at open, split at the
// top-level commas; empty when the parentheses do not close.
QStringList CallArguments(const QString& text, qsizetype open)
{
    QStringList args;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                args << text.mid(start, i - start).trimmed();
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return {};
}

QSet<int> EntryLiterals(const QString& expression)
{
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])(\\d+)(?![\\w.])"));
    QSet<int> entries;
    for (const QRegularExpressionMatch& m : number.globalMatch(expression)) {
        const int n = m.captured(1).toInt();
        if (n < 2048)
            entries.insert(n);
    }
    return entries;
}

struct Source {
    QString path;
    QString code;  // without comments
};

class EntryScan {
public:
    explicit EntryScan(const QString& root)
    {
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("/core/catalogue.")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sources.push_back({path, WithoutComments(QString::fromUtf8(file.readAll()))});
        }
    }

    int Files() const { return int(sources.size()); }

    // The entries of every LanStr call, and the calls that could not be followed.
    QSet<int> Entries(QStringList* unresolved)
    {
        static const QRegularExpression call(QStringLiteral("(?<![\\w.>:])LanStr\\s*\\("));
        QSet<int> entries;
        for (const Source& s : sources) {
            for (const QRegularExpressionMatch& m : call.globalMatch(s.code)) {
                const QStringList args = CallArguments(s.code, m.capturedEnd() - 1);
                if (args.isEmpty() || args[0].isEmpty() || args[0].startsWith(QLatin1String("int ")))
                    continue;  // the declarations
                const QSet<int> found = Resolve(s, args[0], m.capturedStart(), 0);
                if (found.isEmpty())
                    *unresolved << QStringLiteral("%1: LanStr(%2)").arg(s.path.section('/', -2), args[0]);
                entries += found;
            }
        }
        return entries;
    }

private:
    // The entries an entry expression can stand for, at position at of source s.
    QSet<int> Resolve(const Source& s, const QString& expression, qsizetype at, int depth)
    {
        QSet<int> entries = EntryLiterals(WithoutIndices(expression));
        if (depth > 2)
            return entries;
        static const QRegularExpression name(QStringLiteral("(?<![\\w.>])([A-Za-z_]\\w*)(?!\\s*\\()"));
        for (const QRegularExpressionMatch& m : name.globalMatch(WithoutIndices(expression))) {
            const QString id = m.captured(1);
            entries += Constant(s, id, depth);
            entries += ThroughParameter(s, id, at, depth);
        }
        return entries;
    }

    static QString WithoutIndices(const QString& expression)
    {
        static const QRegularExpression index(QStringLiteral("\\[[^\\]]*\\]"));
        QString e = expression;
        return e.replace(index, QStringLiteral("[]"));
    }

    // A constant, an array of entries or a pointer to one, defined in the same file.
    QSet<int> Constant(const Source& s, const QString& id, int depth)
    {
        if (depth > 3)
            return {};
        const QString name = QRegularExpression::escape(id);
        const QRegularExpression flat(QStringLiteral("\\b%1\\s*(?:\\[[^\\]]*\\])*\\s*=?\\s*\\{([^{}]*)\\}").arg(name));
        const QRegularExpression scalar(QStringLiteral("\\bconstexpr\\s+int\\s+%1\\s*=\\s*(\\d+)\\s*;").arg(name));
        const QRegularExpression alias(QStringLiteral("\\b%1\\s*=\\s*([A-Za-z_]\\w*)\\s*;").arg(name));
        QSet<int> entries;
        for (const QRegularExpressionMatch& m : flat.globalMatch(s.code))
            entries += EntryLiterals(m.captured(1));
        for (const QRegularExpressionMatch& m : scalar.globalMatch(s.code))
            entries += EntryLiterals(m.captured(1));
        for (const QRegularExpressionMatch& m : alias.globalMatch(s.code)) {
            if (m.captured(1) != id)
                entries += Constant(s, m.captured(1), depth + 1);
        }
        return entries;
    }

    // An int parameter of the function or lambda around position at: the literals that
    // its callers pass in that place.
    QSet<int> ThroughParameter(const Source& s, const QString& id, qsizetype at, int depth)
    {
        // The last "int id" before the call, inside a parameter list: the name before
        // its opening parenthesis (past a lambda's capture and "=") is the function's.
        const QRegularExpression parameter(QStringLiteral("\\bint\\s+%1\\b").arg(QRegularExpression::escape(id)));
        qsizetype declared = -1;
        for (const QRegularExpressionMatch& m : parameter.globalMatch(s.code.left(at)))
            declared = m.capturedStart();
        if (declared < 0)
            return {};
        qsizetype open = declared;
        int nesting = 0;
        qsizetype place = 0;
        for (; open >= 0; --open) {
            const QChar c = s.code[open];
            if (c == ')' || c == ']' || c == '}')
                ++nesting;
            else if ((c == '(' || c == '[' || c == '{') && nesting-- == 0)
                break;
            else if (c == ',' && depth == 0)
                ++place;
            else if (c == ';')
                return {};  // a declaration of a variable, not a parameter
        }
        if (open < 0 || s.code[open] != '(')
            return {};
        static const QRegularExpression nameBefore(QStringLiteral("(\\w+)\\s*(=\\s*\\[[^\\]]*\\]\\s*)?$"));
        const QRegularExpressionMatch named = nameBefore.match(s.code.mid(std::max<qsizetype>(0, open - 200),
                                                                          std::min<qsizetype>(open, 200)));
        if (!named.hasMatch())
            return {};
        const QString function = named.captured(1);
        const bool lambda = !named.captured(2).isEmpty();  // called only where it is made
        if (function == QLatin1String("for")) {
            // A loop over entries: the range of a range-based for, the bounds of a counted one.
            const QStringList header = CallArguments(s.code, open);
            return header.isEmpty() ? QSet<int>() : EntryLiterals(header[0].section(':', 1) + header[0].section(';', 0, 1));
        }
        const QRegularExpression call(
            QStringLiteral("(?<![\\w])%1\\s*\\(").arg(QRegularExpression::escape(function)));
        QSet<int> entries;
        for (const Source& other : sources) {
            if (!other.code.contains(function) || (lambda && other.path != s.path))
                continue;
            for (const QRegularExpressionMatch& m : call.globalMatch(other.code)) {
                const QStringList args = CallArguments(other.code, m.capturedEnd() - 1);
                if (place < args.size() && !args[place].startsWith(QLatin1String("int ")))
                    entries += Resolve(other, args[place], m.capturedStart(), depth + 1);
            }
        }
        return entries;
    }

    std::vector<Source> sources;
};

// The entries of the tables the screens are built from.
QSet<int> TableEntries()
{
    QSet<int> entries;
    auto add = [&](int entry) {
        if (entry >= 0)
            entries.insert(entry);
    };
    for (bool mode4 : {false, true}) {
        for (const SettingsControl& c : SettingsControls(mode4)) {
            if (!c.fixedText) {
                add(c.entry);
                add(c.entryMode4);
            }
            for (const ComboItem& item : c.items) {
                if (!item.text)
                    add(item.entry);
            }
        }
    }
    for (const ParamField& f : WizardParaFields()) {
        if (f.dump.item > 0) {
            add(f.dump.entry);
            add(f.dump.entryMode4);
        }
    }
    for (int function = 0; function <= 9; ++function) {
        for (bool high : {false, true}) {
            const auto panel = RegionPanel::SpecFor(function, 0, 0, 0, high);
            add(panel.name);
            for (const auto& slider : {panel.minwh, panel.sens, panel.area}) {
                if (slider.source != RegionPanel::Source::None)
                    add(slider.caption);
            }
        }
    }
    return entries;
}

}  // namespace

class TestCatalogueUse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theScanFindsTheProgramsReads();
    void everyEntryReadShowsText();

private:
    QSet<int> used;
    QSet<int> scanned;
    QSet<int> tabled;
};

void TestCatalogueUse::initTestCase()
{
    FillLanStr();
    EntryScan scan(QStringLiteral(MOULD_TEST_SOURCE_DIR "/../src"));
    QVERIFY(scan.Files() > 100);
    QStringList unresolved;
    scanned = scan.Entries(&unresolved);
    tabled = TableEntries();
    used = scanned + tabled;
    // Reads through a table of structures the scan cannot follow are left to the tables.
    qInfo("%lld entries read in the sources, %lld in the control tables, %lld calls left to the tables",
          qlonglong(scanned.size()), qlonglong(tabled.size()), qlonglong(unresolved.size()));
}

void TestCatalogueUse::theScanFindsTheProgramsReads()
{
    // Messages the program raises only on an event, and captions only in a table.
    for (int n : {587, 588, 589, 590, 612, 670, 671, 672, 71, 574, 125})
        QVERIFY2(scanned.contains(n), qPrintable(QString::number(n)));
    for (int n : {591, 669, 1011, 1012, 1013, 586, 384, 472})
        QVERIFY2(tabled.contains(n), qPrintable(QString::number(n)));
    // Wrappers that take an entry: the region editor's warnings and questions.
    for (int n : {65, 66, 67})
        QVERIFY2(scanned.contains(n), qPrintable(QString::number(n)));
    // Entries nothing reads.
    for (int n : {646, 647, 648, 674, 999, 1008})
        QVERIFY2(!used.contains(n), qPrintable(QString::number(n)));
    QVERIFY(used.size() > 500);
}

void TestCatalogueUse::everyEntryReadShowsText()
{
    QStringList blank;
    QList<int> sorted = used.values();
    std::sort(sorted.begin(), sorted.end());
    for (int n : sorted) {
        for (int lan = 0; lan < 3; ++lan) {
            if (gaLanStr[n][lan].trimmed().isEmpty())
                blank << QStringLiteral("%1/%2").arg(n).arg(lan);
        }
    }
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(' ')));
}

QTEST_MAIN(TestCatalogueUse)
#include "test_catalogueuse.moc"
