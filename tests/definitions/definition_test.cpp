// Report definition files: the round trip of component trees through save and load, the
// loading state, file names relative to the definition, and one clear message for every kind
// of bad input, with nothing left behind.
#include "../report/elements_test_util.h"
#include "../support/property_roundtrip.h"

#include "kolvex/data/memorydataset.h"
#include "kolvex/data/sqldataset.h"
#include "kolvex/definitions/definition.h"
#include "kolvex/filters/pdf/pdffilter.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/parser/parser.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/properties.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/report/band.h"
#include "kolvex/report/pager.h"
#include "kolvex/report/report.h"
#include "kolvex/report/site.h"
#include "kolvex/report/textcontrols.h"
#include "kolvex/utils/consts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vq::test {
namespace {

// An element with a property of every kind the registry has, besides those of every element.
class TTestKinds : public TVQCustomDBControl {
public:
    // The margins get their defaults here, at construction, so the 12.5 that BuildTree later sets
    // on the left one is a changed value that has to be stored.
    explicit TTestKinds(TComponent* owner) : TVQCustomDBControl(owner) {
        Margins.SetDefaults(10, 10, 10, 10);
    }
    std::string ClassName() const override { return "TTestKinds"; }
    TStringList Lines;
    TStringList Values;
    TPicture Picture;
    // These three initial values equal the defaults that RegisterTestClasses passes for Ratio,
    // Mark and Big. They have to stay equal: a property at its published default is left out of
    // the saved text, so a member that starts with another value would come back changed.
    double Ratio = 1.5;
    char Mark = '*';
    int64_t Big = 0;
    TVQMargins Margins;
};

// Records the loading state it sees: while its properties are set, and in Loaded, where every
// other component of the file already has all its properties.
class TTestProbe : public TTestLabel {
public:
    using TTestLabel::TTestLabel;
    std::string ClassName() const override { return "TTestProbe"; }
    // Samples the loading state inside the setter. The loader reaches it through the registered
    // property "Tag", so the flag tells the state at the moment the property was set, not the
    // state after the load.
    void SetTag(const std::string& v) {
        Tag = v;
        TagSetWhileLoading = IsLoading();
    }
    // The entry is written before the inherited Loaded runs, so it shows the state on entry. The
    // holder part appears only if the holder is a probe too: A with holder B, whose Tag is "b",
    // logs "A loading holder tag b".
    void Loaded() override {
        const auto* linked = dynamic_cast<const TTestProbe*>(GetHolder());
        Log().push_back(GetName() + (IsLoading() ? " loading" : " not loading") +
                        (linked ? " holder tag " + linked->Tag : ""));
        TTestLabel::Loaded();
    }
    // One log shared by all probes of the process, created on the first call. It outlives a single
    // test, so a test that compares its content has to clear it before loading.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    std::string Tag;
    bool TagSetWhileLoading = false;
};

// A class the registry does not know.
class TUnregistered : public TTestLabel {
public:
    using TTestLabel::TTestLabel;
    // Its base TTestLabel is registered and can be created, but that does not help: the save goes
    // by this name, which RegisterTestClasses leaves out.
    std::string ClassName() const override { return "TUnregistered"; }
};

// Each registration names the class it builds on, and TTestLabel is registered before TTestProbe,
// which extends it. Creatable marks a class that a definition may name. An abstract one such as
// TVQCustomControl is refused as unknown.
void RegisterTestClasses() {
    RegisterReportClasses();
    RegisterClass<TTestSite>("TTestSite", "TVQCustomControl").Creatable();
    RegisterClass<TTestLabel>("TTestLabel", "TVQCustomControl").Creatable();
    using P = TTestProbe;
    RegisterClass<P>("TTestProbe", "TTestLabel")
        .Creatable()
        .String(
            "Tag", [](const P& p) { return p.Tag; }, &P::SetTag);
    using K = TTestKinds;
    // Lines and Values are both a TStringList in memory and differ only in the file: Strings is
    // written as an array of lines, StringMap as an object whose members become name=value lines.
    // Margins has a getter and no setter, as its members are properties of their own.
    RegisterClass<K>("TTestKinds", "TVQCustomDBControl")
        .Creatable()
        .Strings(
            "Lines", [](const K& k) { return k.Lines; },
            [](K& k, const TStringList& v) { k.Lines = v; })
        .StringMap(
            "Values", [](const K& k) { return k.Values; },
            [](K& k, const TStringList& v) { k.Values = v; })
        .Picture(
            "Picture", [](const K& k) -> const TPicture& { return k.Picture; },
            [](K& k, const TPicture& v) {
                // A picture may hold no graphic, and then null is passed on instead of calling
                // Clone through a null pointer. Cloning gives the target a graphic of its own,
                // independent of the picture it came from.
                k.Picture.SetGraphic(v.GetGraphic() ? v.GetGraphic()->Clone() : nullptr);
            })
        .Float(
            "Ratio", [](const K& k) { return k.Ratio; }, [](K& k, double v) { k.Ratio = v; }, 1.5)
        .Char(
            "Mark", [](const K& k) { return k.Mark; }, [](K& k, char v) { k.Mark = v; }, '*')
        .Int64(
            "Big", [](const K& k) { return k.Big; }, [](K& k, int64_t v) { k.Big = v; }, 0)
        .Object("Margins", "TVQMargins", [](const K& k) -> const TVQMargins& { return k.Margins; });
}

// The file is opened without text translation, so two files compare byte for byte, line ends
// included. If it cannot be opened, the failure is recorded and the result is an empty string,
// since EXPECT does not stop the test.
std::string ReadFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll().toStdString();
}

// ASSERT needs a function that returns void, and it leaves only this function. After a failed open
// the test is marked as failed, but its caller carries on.
void WriteFile(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

class Definitions : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureRegistered(&RegisterTestClasses);
        ASSERT_TRUE(FDir.isValid());
        FDb = FDir.filePath("shop.sqlite");
        {
            // The inner block ends the lives of the query and the connection object before
            // removeDatabase is called. Qt warns when a connection is removed while objects still
            // use it, and queries left on it stop working.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "definitions.writer");
            db.setDatabaseName(FDb);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE customers (name TEXT, country TEXT, balance REAL)"));
            // This one row passes the query that BuildTree stores: its country is DE and its
            // balance of 1234.5 is at least 100. The format "#,##0.00" then shows that balance as
            // "1,234.50", the text that two tests look for.
            ASSERT_TRUE(q.exec("INSERT INTO customers VALUES ('Ann', 'DE', 1234.5)"));
        }
        QSqlDatabase::removeDatabase("definitions.writer");
        // A header line and one record, so a data set that reads this file on its own has a record
        // count of 1.
        WriteFile(FDir.filePath("rates.csv"), "code,rate\nA,1.5\n");
        // The width of 3 and the height of 2 differ, so a test that expects a width of 3 would
        // notice if the two were exchanged.
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(FDir.filePath("logo.png")));
    }

    // An empty name gives the folder itself. The tests that save to text or load from text pass it
    // as the base for relative file names.
    std::string Path(const char* name) const { return FDir.filePath(name).toStdString(); }

    // Loads text as the file defs.json in the test folder.
    std::vector<TComponent*> Load(const std::string& text, TComponent& owner,
                                  const TDefinitionLoadOptions& options = {}) {
        // The text goes through a real file, so names in it such as "logo.png" or "shop.sqlite"
        // are found in the test folder. Each call overwrites the same defs.json, and LoadError
        // relies on that name when it checks how the message begins.
        WriteFile(FDir.filePath("defs.json"), text);
        return LoadReportDefinition(Path("defs.json"), owner, options);
    }

    // The message of a load that must fail, after checking that it left nothing behind.
    std::string LoadError(const std::string& text, TComponent& owner) {
        // The count is taken first, as the owner may already hold components of the host. What
        // matters is that the failed load adds none to them.
        const int before = owner.ComponentCount();
        // Only EDefinitionError is caught. An exception of another type leaves the helper and
        // fails the test, so each kind of bad input has to be turned into a definition error by
        // the loader.
        try {
            Load(text, owner);
        } catch (const EDefinitionError& e) {
            EXPECT_EQ(owner.ComponentCount(), before) << "components left behind";
            const std::string prefix = Path("defs.json") + ": ";
            const std::string message = e.what();
            EXPECT_EQ(message.substr(0, prefix.size()), prefix);
            // The folder differs in each run, so the file prefix is cut off and the expected texts
            // can start at the JSON path. The min keeps substr from throwing when a message is
            // shorter than the prefix; the check above has then already failed.
            return message.substr(std::min(prefix.size(), message.size()));
        }
        // Reached only when the load succeeded. The loaded components stay in the owner, so a
        // caller that reuses the owner will see its next counts shifted too.
        ADD_FAILURE() << "loaded: " << text;
        return {};
    }

    // A tree with a property of every kind changed: data set, data source, nested sites,
    // links forward and backward, a picture, lists, nested settings objects and a font.
    void BuildTree(TComponent& form) {
        // The form passed to each constructor is the owner, through which FindComponent and
        // ComponentCount see the component. SetParent is a separate relation: it places a control
        // inside another and becomes the nesting of "children" in the file.
        auto* customers = new TVQSqlDataSet(&form);
        customers->SetName("Customers");
        customers->SetDatabaseFile(FDb.toStdString());
        customers->SetSQL(
            "SELECT * FROM customers WHERE country = :country AND balance >= :minimum");
        customers->SetParam("country", Variant("DE"));
        customers->SetParam("minimum", Variant(100));
        customers->FieldSettings("balance").DisplayFormat = "#,##0.00";
        auto* rates = new TVQMemoryDataSet(&form);
        rates->SetName("Rates");
        rates->SetFileName(Path("rates.csv"));
        // A detail stored before the master's data source it names.
        auto* orders = new TVQSqlDataSet(&form);
        orders->SetName("Orders");
        orders->SetDatabaseFile(FDb.toStdString());
        orders->SetSQL("SELECT * FROM customers WHERE name = :name");
        auto* source = new TDataSource(&form);
        source->SetName("CustomersSource");
        source->SetDataSet(customers);
        orders->SetMasterSource(source);
        rates->SetMasterSource(source);
        rates->SetMasterFields("code");

        auto* report = new TTestSite(&form);
        report->SetName("Report");
        report->SetBounds(0, 0, 700, 900);
        report->GetBorders().SetSides(sdAll);
        auto* band = new TTestSite(&form);
        band->SetName("Band");
        band->SetParent(report);
        band->SetBounds(0, 20, 700, 40);
        band->SetAlign(faTop);
        band->GetFont().SetStyle(TFontStyles{fsBold});
        band->GetFont().SetSize(9);
        band->SetColor(clInfoBk);
        auto* label = new TTestLabel(&form);
        label->SetName("Title");
        label->SetParent(band);
        label->SetBounds(5, 5, 120, 17);
        // A quote, a backslash and a CR LF pair all need escaping in JSON, and each has to come
        // back unchanged.
        label->SetCaption("Customers \"A\" \\ Z\r\nnext line");
        label->SetAnchors(TVQControlAnchors{fkLeft, fkTop});
        auto* kinds = new TTestKinds(&form);
        kinds->SetName("Kinds");
        kinds->SetParent(band);
        kinds->SetBounds(130, 5, 200, 30);
        kinds->SetDataSource(source);
        kinds->SetDataField("name");
        kinds->SetHolder(label);
        // The empty line, the tab and the letter outside ASCII have to survive. A format that
        // joined the lines, trimmed them or dropped empty ones would fail the later comparison of
        // Lines.
        kinds->Lines.Add("first line");
        kinds->Lines.Add("");
        kinds->Lines.Add("t\u00e4b\tend");
        kinds->Values.Add("a=1");
        kinds->Values.Add("b=two words");
        kinds->Picture.LoadFromFile(Path("logo.png"));
        // 0.1 has no exact binary form. The test compares the loaded value with ==, so the file
        // must carry enough digits to read back the very same double.
        kinds->Ratio = 0.1;
        kinds->Mark = '\xE9'; // a code above 127 is written as that code point
        // The magnitude of INT64_MIN is one more than INT64_MAX, so a reader that took the digits
        // first and applied the sign afterwards would overflow.
        kinds->Big = INT64_MIN;
        kinds->Margins.SetLeftMargin(12.5);
        kinds->GetBorders().SetSides(sdCustom);
        kinds->GetBorders().SetDrawTop(true);
        kinds->GetBorders().SetColor(static_cast<TColor>(0x123456));
        // Real sites: a panel that aligns a strip and a label inside it, with a background
        // picture whose box differs from the picture.
        auto* box = new TVQPanel(&form);
        box->SetName("Box");
        box->SetParent(band);
        box->SetBounds(340, 2, 300, 36);
        box->GetMargins().SetLeftMargin(2);
        box->GetDegrade().SetDirection(ddVertical);
        TPicture logo;
        logo.LoadFromFile(Path("logo.png"));
        box->GetBackground().SetPicture(logo);
        box->GetBackground().SetWidth(30);
        auto* strip = new TVQPanel(&form);
        strip->SetName("Strip");
        strip->SetParent(box);
        strip->SetHeight(12);
        // The strip takes the top 12 of the box's height of 36, and the note, aligned faClient,
        // gets the room that is left. Neither is given a full set of bounds here, so their places
        // come from the alignment.
        strip->SetAlign(faTop);
        auto* note = new TTestLabel(&form);
        note->SetName("Note");
        note->SetParent(box);
        note->SetAlign(faClient);
        auto* footer = new TTestSite(&form);
        footer->SetName("Footer");
        footer->SetParent(report);
        // A link to a component created later in the same tree.
        label->SetHolder(footer);
    }

    QTemporaryDir FDir;
    QString FDb;
};

// The two files are compared as whole texts, which also fixes the order of components and members.
// The loop then compares component by component, so that a difference is reported under the name
// of the component it belongs to.
TEST_F(Definitions, SaveLoadSaveGivesTheSameTextAndTheSameProperties) {
    TComponent first;
    BuildTree(first);
    SaveReportDefinition(first, Path("a.json"));
    TComponent second;
    const std::vector<TComponent*> created = LoadReportDefinition(Path("a.json"), second);
    // The returned list also holds the nested controls. All of them are owned by the form whatever
    // their depth, which is why the two counts agree.
    ASSERT_EQ(created.size(), static_cast<size_t>(first.ComponentCount()));
    SaveReportDefinition(second, Path("b.json"));
    EXPECT_EQ(ReadFile(FDir.filePath("a.json")), ReadFile(FDir.filePath("b.json")));

    for (int i = 0; i < first.ComponentCount(); ++i) {
        TComponent& a = *first.GetComponent(i);
        // Looked up by name in the second owner, so a component that came back under another name
        // is reported here instead of being compared with the wrong partner.
        TComponent* b = second.FindComponent(a.GetName());
        ASSERT_NE(b, nullptr) << a.GetName();
        EXPECT_EQ(b->ClassName(), a.ClassName());
        EXPECT_EQ(Stored(*b), Stored(a)) << a.GetName();
        EXPECT_FALSE(b->InState(csLoading));
    }
    // Links lead to the new components, parents and child order are kept.
    auto* kinds = dynamic_cast<TTestKinds*>(second.FindComponent("Kinds"));
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->GetDataSource(), second.FindComponent("CustomersSource"));
    EXPECT_EQ(kinds->GetHolder(), second.FindComponent("Title"));
    EXPECT_EQ(kinds->GetParent(), second.FindComponent("Band"));
    // Band was given this parent first and Footer second, so Footer has index 1. An index of 0
    // would mean that the load had reversed the children.
    EXPECT_EQ(dynamic_cast<TControl*>(second.FindComponent("Report"))->GetControl(1),
              second.FindComponent("Footer"));
    EXPECT_EQ(kinds->Picture.GetWidth(), 3);
    EXPECT_EQ(kinds->Lines, dynamic_cast<TTestKinds*>(first.FindComponent("Kinds"))->Lines);
    EXPECT_EQ(kinds->Big, INT64_MIN);
    EXPECT_EQ(kinds->Ratio, 0.1);
    EXPECT_EQ(kinds->Mark, '\xE9');
    // The character 0xE9 is the code point U+00E9, which UTF-8 writes as the two bytes C3 A9. The
    // file has to hold those two, while Mark in memory is still the single byte.
    EXPECT_NE(ReadFile(FDir.filePath("a.json")).find("\"Mark\": \"\xC3\xA9\""), std::string::npos);
    // The panel aligned its children again after loading, to the same places.
    auto* note = dynamic_cast<TControl*>(second.FindComponent("Note"));
    auto* firstNote = dynamic_cast<TControl*>(first.FindComponent("Note"));
    EXPECT_EQ(note->GetBoundsRect(), firstNote->GetBoundsRect());
    // Equal bounds alone would also hold for two notes that were never laid out, so the height
    // shows that alignment really gave the note some room.
    EXPECT_GT(note->GetHeight(), 0);
    // The picture itself is 3 wide. Restoring it must not reset the width of its box, which is
    // stored as a value of its own.
    EXPECT_EQ(dynamic_cast<TVQPanel*>(second.FindComponent("Box"))->GetBackground().GetWidth(), 30);
    // Parameters that read as numbers are bound as numbers; field settings are kept.
    auto* customers = dynamic_cast<TVQSqlDataSet*>(second.FindComponent("Customers"));
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(customers->GetParams().at("minimum").AsInt64(), 100);
    EXPECT_EQ(customers->GetParams().at("country").StringRef(), "DE");
    customers->Open();
    EXPECT_EQ(customers->FieldByName("balance").GetDisplayText(), "1,234.50");
    // The file holds a name relative to the definition's folder, and loading turns it back into
    // the full path.
    EXPECT_EQ(customers->GetDatabaseFile(), FDb.toStdString());
    EXPECT_EQ(dynamic_cast<TDataSet*>(second.FindComponent("Orders"))->GetMasterSource(),
              second.FindComponent("CustomersSource"));
}

TEST_F(Definitions, EveryChangedPropertyRoundTrips) {
    // Each class is saved and loaded alone under its registered name. A new class that can be
    // created is covered only once its name is added to this list.
    for (const char* cls : {"TTestKinds", "TVQPanel", "TVQBand", "TVQDetailGrid", "TVQGroup",
                            "TVQLabel", "TVQAngleLabel", "TVQDBText", "TVQSystemInfo", "TVQMemo",
                            "TVQDBMemo", "TVQExpressionParser", "TVQDBResult", "TVQSubDetail",
                            "TVQReport", "TVQRichText", "TVQDBRichText"}) {
        SCOPED_TRACE(cls);
        TComponent first;
        TComponent* element = CreateComponent(cls, &first);
        ChangeEveryProperty(*element);
        // Taken before the save, so the loaded element is compared with the state that was meant
        // to be stored.
        const TStoredTexts changed = Stored(*element);
        const std::string text = SaveReportDefinitionToText(first, Path(""));
        // A second owner keeps the names apart: an element found in it can only have come from the
        // text.
        TComponent second;
        LoadReportDefinitionFromText(text, "text", Path(""), second);
        // Changed1 is the name under which the changed element is saved. If it is missing, the
        // lookup would return null and the next line would dereference it, so the test stops here
        // and prints the text.
        ASSERT_NE(second.FindComponent("Changed1"), nullptr) << text;
        EXPECT_EQ(Stored(*second.FindComponent("Changed1")), changed);

        // A fresh element stores only what is always stored; bands and pagers are made aligned
        // faTop while the published default stays faNone, so they store Align as well, and a
        // report, which follows no parent's colour, its white.
        TComponent fresh;
        TComponent* plain = CreateComponent(cls, &fresh);
        TStoredTexts stored = Stored(*plain);
        // The known extra entry is checked and then removed, so that every class can go through
        // the same final check. A missing entry shows up as well: the index operator inserts an
        // empty text, which differs from the expected value. The report is picked out by name
        // first, so the cast in the second branch is tried only for the other classes.
        if (std::string(cls) == "TVQReport") {
            EXPECT_EQ(stored["Color"], "clWhite");
            stored.erase("Color");
        } else if (dynamic_cast<TVQCustomBandSet*>(plain)) {
            EXPECT_EQ(stored["Align"], "faTop");
            stored.erase("Align");
        }
        ExpectOnlyAlwaysStored(*plain, stored);
    }
}

TEST_F(Definitions, FileNamesAreRelativeToTheDefinition) {
    TComponent form;
    BuildTree(form);
    // The definition lies one folder below the data files, so a relative name has to climb with
    // "../", and a name taken relative to the working directory would not match.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("sub"));
    SaveReportDefinition(form, Path("sub/report.json"));
    const std::string text = ReadFile(FDir.filePath("sub/report.json"));
    EXPECT_NE(text.find("\"DatabaseFile\": \"../shop.sqlite\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"FileName\": \"../rates.csv\""), std::string::npos) << text;

    TComponent loaded;
    LoadReportDefinition(Path("sub/report.json"), loaded);
    auto* rates = dynamic_cast<TVQMemoryDataSet*>(loaded.FindComponent("Rates"));
    ASSERT_NE(rates, nullptr);
    // The stored "../rates.csv" is resolved against the folder "sub" and comes out as the plain
    // path, without "sub/.." in it.
    EXPECT_EQ(rates->GetFileName(), Path("rates.csv"));
    rates->SetMasterSource(nullptr); // its master is closed: it would show no records
    rates->Open();
    EXPECT_EQ(rates->GetRecordCount(), 1);

    // Every SQL data set can be given another database before anything checks or opens it.
    QFile::copy(FDb, FDir.filePath("other.sqlite"));
    TComponent replaced;
    TDefinitionLoadOptions options;
    // This overrides the "../shop.sqlite" written in the definition for the one load that gets
    // these options. The definition file itself stays as it is.
    options.DatabaseFile = Path("other.sqlite");
    LoadReportDefinition(Path("sub/report.json"), replaced, options);
    EXPECT_EQ(dynamic_cast<TVQSqlDataSet*>(replaced.FindComponent("Customers"))->GetDatabaseFile(),
              Path("other.sqlite"));
}

TEST_F(Definitions, HandWrittenDefinitionInTheFixedFormat) {
    TComponent form;
    // Links run ahead of their targets: Logo names Src, which comes after the report, and Src
    // names Customers, which comes last. They can be resolved only when all components exist.
    const std::vector<TComponent*> created = Load(R"({"kolvex": 1, "components": [
      {"class": "TTestSite", "Name": "Report", "Width": 700, "Height": 900,
       "Font": {"Name": "Arial", "Size": 9, "Style": ["fsBold"], "Color": "#000000"},
       "children": [
         {"class": "TTestKinds", "Name": "Logo", "Picture": {"file": "logo.png"},
          "Borders": {"Sides": "sdAll", "Width": 2}, "Color": "clWindow", "DataSource": "Src",
          "Lines": ["one", "two"], "Values": {"n": 5, "s": "DE"}, "Anchors": ["fkLeft"]},
         {"class": "TTestLabel", "Name": "Caption", "Caption": "Hello \u00e4\ud83d\ude00"}]},
      {"class": "TDataSource", "Name": "Src", "DataSet": "Customers"},
      {"class": "TVQExpressionParser", "Name": "Parser", "Expression": "1 + 2", "Options": []},
      {"class": "TVQSqlDataSet", "Name": "Customers", "DatabaseFile": "shop.sqlite",
       "SQL": "select * from customers where country = :country", "Params": {"country": "DE"},
       "Fields": {"balance": {"DisplayFormat": "#,##0.00"}}, "Active": true}]})",
                                                  form);
    // Report, its two children Logo and Caption, then Src, Parser and Customers make six. Nested
    // children are part of the returned list.
    ASSERT_EQ(created.size(), 6u);
    auto* report = dynamic_cast<TTestSite*>(form.FindComponent("Report"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetWidth(), 700);
    // The definition says nothing about ParentFont. Giving a Font is enough to make the control
    // stop following its parent's.
    EXPECT_FALSE(report->GetParentFont());
    EXPECT_EQ(report->GetFont().GetSize(), 9);
    EXPECT_TRUE(report->GetFont().GetStyle().Contains(fsBold));
    auto* logo = dynamic_cast<TTestKinds*>(form.FindComponent("Logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetParent(), report);
    EXPECT_EQ(logo->Picture.GetWidth(), 3);
    EXPECT_EQ(logo->GetBorders().GetWidth(), 2);
    EXPECT_EQ(logo->GetColor(), clWindow);
    // The number 5 was written without quotes and still becomes the text "5", as the map is kept
    // as name=value lines.
    EXPECT_EQ(logo->Values.GetText(), "n=5\r\ns=DE\r\n");
    EXPECT_EQ(dynamic_cast<TVQCustomControl*>(form.FindComponent("Caption"))->GetCaption(),
              "Hello \xC3\xA4\xF0\x9F\x98\x80");
    // Active data sets open after loading, with their field settings.
    auto* customers = dynamic_cast<TVQSqlDataSet*>(form.FindComponent("Customers"));
    EXPECT_TRUE(customers->GetActive());
    EXPECT_EQ(customers->FieldByName("balance").GetDisplayText(), "1,234.50");
}

TEST_F(Definitions, GroupsWithBandsAndADetailGridRoundTrip) {
    TComponent form;
    // Detail leaves out its BandType and Labels its Name-independent defaults such as Left, so the
    // load also has to cope with members that are absent and keep what the constructor set.
    Load(R"({"kolvex": 1, "components": [
      {"class": "TVQMemoryDataSet", "Name": "Rates", "FileName": "rates.csv"},
      {"class": "TDataSource", "Name": "RatesSource", "DataSet": "Rates"},
      {"class": "TVQGroup", "Name": "ByCode", "DataFields": "code;rate", "Width": 600,
       "Height": 200, "AllowedBands": ["btHeader", "btDetail", "btFooter"],
       "children": [
         {"class": "TVQBand", "Name": "CodeHeader", "BandType": "btHeader", "Height": 20,
          "Align": "faTop"},
         {"class": "TVQBand", "Name": "Detail", "Height": 17, "Align": "faTop",
          "GreenBarPrint": true, "children": [
            {"class": "TVQDBText", "Name": "Code", "DataSource": "RatesSource",
             "DataField": "code", "Align": "faLeft", "Width": 80},
            {"class": "TVQMemo", "Name": "Note", "Lines": ["Rate of", "the day"],
             "Alignment": "taRightJustify", "Font": {"Name": "Arial", "Size": 8}},
            {"class": "TVQSystemInfo", "Name": "PageNo", "Info": "itPageNumber"}]},
         {"class": "TVQDetailGrid", "Name": "Labels", "ColCount": 3, "ColWidth": 60.5,
          "Organization": "goInColumns", "Height": 40, "Align": "faTop"},
         {"class": "TVQBand", "Name": "CodeFooter", "BandType": "btFooter", "Height": 18,
          "Align": "faBottom"}]}]})",
         form);
    auto* group = dynamic_cast<TVQGroup*>(form.FindComponent("ByCode"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetDataFields(), "code;rate");
    auto* header = dynamic_cast<TVQBand*>(form.FindComponent("CodeHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->GetParent(), group);
    EXPECT_EQ(header->GetBandType(), btHeader);
    EXPECT_EQ(dynamic_cast<TVQDetailGrid*>(form.FindComponent("Labels"))->GetColCount(), 3);

    // The comparison starts from the saved text, not from the one written by hand. Saving chooses
    // its own layout and leaves out defaults, so only saved texts can be expected to agree.
    const std::string first = SaveReportDefinitionToText(form, FDir.path().toStdString());
    TComponent again;
    LoadReportDefinitionFromText(first, "first", FDir.path().toStdString(), again);
    EXPECT_EQ(SaveReportDefinitionToText(again, FDir.path().toStdString()), first);
    // The data set and its source are not in this list; the comparison of the whole text above
    // covers them.
    for (const char* name :
         {"ByCode", "CodeHeader", "Detail", "Code", "Note", "PageNo", "Labels", "CodeFooter"})
        EXPECT_EQ(Stored(*again.FindComponent(name)), Stored(*form.FindComponent(name))) << name;
}

TEST_F(Definitions, LoadingStateLastsUntilTheTreeIsComplete) {
    TTestProbe::Log().clear();
    TComponent form;
    // The probes hold each other, so whichever runs Loaded first depends on a component that has
    // not run its own yet. Its log entry proves that the other one's Tag was already there.
    Load(R"({"kolvex": 1, "components": [
      {"class": "TTestProbe", "Name": "A", "Tag": "a", "Holder": "B"},
      {"class": "TTestProbe", "Name": "B", "Tag": "b", "Holder": "A"}]})",
         form);
    EXPECT_TRUE(dynamic_cast<TTestProbe*>(form.FindComponent("B"))->TagSetWhileLoading);
    // Loaded comes in creation order, after every property of every component is set; the
    // later one is still loading while the first runs its Loaded.
    EXPECT_EQ(TTestProbe::Log(),
              (std::vector<std::string>{"A loading holder tag b", "B loading holder tag a"}));
    EXPECT_FALSE(form.FindComponent("A")->InState(csLoading));
    EXPECT_FALSE(form.FindComponent("B")->InState(csLoading));
}

TEST_F(Definitions, LinksMayNameComponentsTheHostSupplies) {
    TComponent form;
    auto* host = new TVQMemoryDataSet(&form);
    host->SetName("HostData");
    auto* source = new TDataSource(&form);
    source->SetName("Src");
    source->SetDataSet(host);
    TDefinitionSaveOptions options;
    // The filter compares addresses, so exactly this one data set is left out. Src is still saved
    // with its link, because a link is written as a name and its target need not be in the file.
    options.Include = [host](const TComponent& c) { return &c != host; };
    const std::string text = SaveReportDefinitionToText(form, "", options);
    // The exact text pins down the format: an indent of two spaces, a component without children
    // on one line, a line end after the last brace, and no member for a property at its default.
    EXPECT_EQ(text,
              "{\n"
              "  \"kolvex\": 1,\n"
              "  \"components\": [\n"
              "    {\"class\": \"TDataSource\", \"Name\": \"Src\", \"DataSet\": \"HostData\"}\n"
              "  ]\n"
              "}\n");
    TComponent other;
    // The data set has to exist under the stored name before the load. Names that the definition
    // does not declare are looked up among the components the owner already has.
    auto* otherHost = new TVQMemoryDataSet(&other);
    otherHost->SetName("HostData");
    LoadReportDefinitionFromText(text, "t", "", other);
    EXPECT_EQ(dynamic_cast<TDataSource*>(other.FindComponent("Src"))->GetDataSet(), otherHost);
}

TEST_F(Definitions, SavingWhatCannotBeStoredWritesNothing) {
    TComponent form;
    auto* unregistered = new TUnregistered(&form);
    unregistered->SetName("Panel1");
    // The file exists with known content beforehand, so the test can tell a save that refuses
    // early from one that empties the file and fails afterwards.
    WriteFile(FDir.filePath("keep.json"), "old");
    try {
        SaveReportDefinition(form, Path("keep.json"));
        ADD_FAILURE() << "saved";
    } catch (const EDefinitionError& e) {
        EXPECT_STREQ(e.what(), "cannot store Panel1: its class TUnregistered is not a registered "
                               "class that can be created");
    }
    EXPECT_EQ(ReadFile(FDir.filePath("keep.json")), "old");
    // The four are shop.sqlite, rates.csv and logo.png from SetUp, plus keep.json. Hidden files
    // are counted too, so a leftover temporary file whose name starts with a dot would be noticed.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary
}

TEST_F(Definitions, BadInputIsRefusedWithThePathAndWhatWasExpected) {
    // The message lists every alignment in the order of the registry, so adding or moving a value
    // there changes this expected text.
    const std::string align =
        "faNone, faLeft, faTop, faRight, faBottom, faLeftMost, faRightMost, faClient, faLeftTop, "
        "faRightTop, faLeftBottom, faRightBottom, faCenter, faCenterLeft, faCenterTop, "
        "faCenterRight, faCenterBottom, faClientLeft, faClientTop, faClientRight, "
        "faClientBottom, faHeight, faWidth, faLeftOnly, faRightOnly, faTopOnly, faBottomOnly";
    // Put before the data source in the row with the unknown link. That message then has to offer
    // Host from the owner and Customers from the file, and must not offer S, which is no data set.
    const std::string db = R"({"class": "TVQSqlDataSet", "Name": "Customers"})";
    // Everything is kept on one line, which matters for messages that give a column. The wrapper
    // takes 29 characters, so the component starts at column 30, and in the row with the repeated
    // member the second "Left" begins at column 65.
    auto defs = [](const std::string& components) {
        return "{\"kolvex\": 1, \"components\": [" + components + "]}";
    };
    // The layout limit used by rows near the end, 67108864, is 2 to the power of 26. Even 31 such
    // values add up to 2080374784, which still fits a signed 32-bit integer.
    struct Row {
        const char* Name;
        std::string Text;
        std::string Error; // a trailing "..." matches any rest
    } rows[] = {
        {"unknown enumeration value",
         defs(R"({"class": "TTestSite", "children": [{"class": "TTestLabel"},
                  {"class": "TTestLabel", "Align": "faTopp"}]})"),
         "$.components[0].children[1].Align: unknown value \"faTopp\"; expected one of " + align},
        {"unknown band type", defs(R"({"class": "TVQGroup", "children": [{"class": "TVQBand"},
                  {"class": "TVQBand", "BandType": "btDetial"}]})"),
         "$.components[0].children[1].BandType: unknown value \"btDetial\"; expected one of "
         "btHeader, btTitle, btColumnHeader, btDetail, btColumnFooter, btSummary, btFooter"},
        {"unknown class", defs(R"({"class": "TTestLable"})"),
         "$.components[0].class: unknown class \"TTestLable\"; expected one of TDataSource, "
         "TTestKinds, TTestLabel, ..."},
        {"abstract class", defs(R"({"class": "TVQCustomControl"})"),
         "$.components[0].class: unknown class \"TVQCustomControl\"; expected one of ..."},
        {"unknown property", defs(R"({"class": "TTestLabel", "Widht": 5})"),
         "$.components[0].Widht: unknown property of TTestLabel; expected one of class, Name, "
         "Left, Top, Width, Height, Align, ..."},
        {"property in the wrong case", defs(R"({"class": "TTestLabel", "width": 5})"),
         "$.components[0].width: property names are written as published: Width"},
        {"unknown nested property", defs(R"({"class": "TTestLabel", "Borders": {"Side": 1}})"),
         "$.components[0].Borders.Side: unknown property of TVQBorders; expected one of Sides, "
         "DrawLeft, DrawTop, DrawRight, DrawBottom, Width, Color, Style, FixedLeft, FixedTop, "
         "FixedRight, FixedBottom"},
        {"unknown set member",
         defs(R"({"class": "TTestLabel", "Font": {"Style": ["fsBold", "fsBlod"]}})"),
         "$.components[0].Font.Style[1]: unknown value \"fsBlod\"; expected one of fsBold, "
         "fsItalic, fsUnderline, fsStrikeOut"},
        {"unknown link",
         defs(db + R"(, {"class": "TDataSource", "Name": "S", "DataSet": "Custmers"})"),
         "$.components[1].DataSet: unknown component \"Custmers\"; expected the name of a "
         "TDataSet: one of Host, Customers"},
        {"link to a component of another class",
         defs(R"({"class": "TDataSource", "Name": "S", "DataSet": "S"})"),
         "$.components[0].DataSet: \"S\" is a TDataSource; expected the name of a TDataSet: "
         "one of Host"},
        {"missing database file",
         defs(R"({"class": "TVQSqlDataSet", "DatabaseFile": "missing.sqlite"})"),
         "$.components[0].DatabaseFile: the database file \"missing.sqlite\" does not exist "
         "(looked for " +
             Path("missing.sqlite") + ")"},
        {"missing CSV file", defs(R"({"class": "TVQMemoryDataSet", "FileName": "no.csv"})"),
         "$.components[0].FileName: the CSV file \"no.csv\" does not exist (looked for " +
             Path("no.csv") + ")"},
        {"missing picture file", defs(R"({"class": "TTestKinds", "Picture": {"file": "no.png"}})"),
         "$.components[0].Picture.file: the picture file \"no.png\" does not exist (looked for " +
             Path("no.png") + ")"},
        {"picture data that is not base64",
         defs(R"({"class": "TTestKinds", "Picture": {"data": "*not*"}})"),
         "$.components[0].Picture.data: expected picture bytes in base64"},
        {"bad JSON", "{\"kolvex\": 1,\n  \"components\": [\n    {\"class\": \"TTestLabel\",}]}",
         "line 3, column 28: bad JSON: expected a member name in quotes, found '}'"},
        {"member given twice", defs(R"({"class": "TTestLabel", "Left": 1, "Left": 2})"),
         "line 1, column 65: bad JSON: member \"Left\" given twice"},
        {"not a definition", "[1]",
         "$: expected an object {\"kolvex\": 1, \"components\": [...]}, found an array"},
        {"other version", R"({"kolvex": 2, "components": []})",
         "$.kolvex: unsupported format 2; expected 1"},
        {"no version", R"({"components": []})",
         "$: missing member \"kolvex\" (the format version, 1)"},
        {"unknown root member", R"({"kolvex": 1, "components": [], "extra": 0})",
         "$.extra: unknown member; expected kolvex, components, outputs, $schema"},
        {"outputs of another kind", R"({"kolvex": 1, "components": [], "outputs": []})",
         "$.outputs: expected an object of settings by output format, found an array"},
        {"unknown output format", R"({"kolvex": 1, "components": [], "outputs": {"xyz": {}}})",
         "$.outputs.xyz: unknown output format; expected one of html, pdf..."},
        {"unknown setting of a format",
         R"({"kolvex": 1, "components": [], "outputs": {"pdf": {"FileName": "/etc/x"}}})",
         "$.outputs.pdf.FileName: unknown property of TVQPDFFilter; expected one of DisplayName, "
         "ShowProgress, Copies, EmbedFonts, CompressContent, ImageFormat, Threads"},
        {"a setting of the wrong kind",
         R"({"kolvex": 1, "components": [], "outputs": {"pdf": {"EmbedFonts": "yes"}}})",
         "$.outputs.pdf.EmbedFonts: expected true or false, found the string \"yes\""},
        {"settings that are no object", R"({"kolvex": 1, "components": [], "outputs": {"pdf": 1}})",
         "$.outputs.pdf: expected an object of settings (DisplayName, ShowProgress, Copies, "
         "EmbedFonts, CompressContent, ImageFormat, Threads), found the number 1"},
        {"no class", defs(R"({"Name": "X"})"), "$.components[0]: missing member \"class\""},
        {"a value of the wrong kind", defs(R"({"class": "TTestLabel", "Width": "wide"})"),
         "$.components[0].Width: expected an integer, found the string \"wide\""},
        {"a fraction for an integer", defs(R"({"class": "TTestLabel", "Width": 1.5})"),
         "$.components[0].Width: expected an integer, found the number 1.5"},
        {"an integer out of range", defs(R"({"class": "TTestLabel", "Left": 3000000000})"),
         "$.components[0].Left: Value 3000000000 out of range for property ..."},
        {"bad colour", defs(R"({"class": "TTestLabel", "Color": "#12345"})"),
         "$.components[0].Color: expected a colour as \"#RRGGBB\" or a colour name (clBlack, "
         "clWindow, ...), found the string \"#12345\""},
        {"an event", defs(R"({"class": "TTestLabel", "BeforePrint": "Handler"})"),
         "$.components[0].BeforePrint: events are not stored in definitions; attach a handler to "
         "BeforePrint in code after loading"},
        {"duplicate name",
         defs(
             R"({"class": "TTestSite", "Name": "A", "children": [{"class": "TTestLabel", "Name": "a"}]})"),
         "$.components[0].children[0].Name: duplicate name \"a\" (also at $.components[0]); names "
         "are unique, letter case ignored"},
        {"invalid name", defs(R"({"class": "TTestLabel", "Name": "1st"})"),
         "$.components[0].Name: ..."},
        {"children of a control that holds none",
         defs(R"({"class": "TTestLabel", "children": [{"class": "TTestLabel"}]})"),
         "$.components[0].children: a TTestLabel does not hold controls"},
        {"a data source as a child",
         defs(R"({"class": "TTestSite", "children": [{"class": "TDataSource"}]})"),
         "$.components[0].children[0].class: a TDataSource is not a control and cannot be a "
         "child; place it in $.components"},
        {"unknown field setting",
         defs(R"({"class": "TVQMemoryDataSet", "Fields": {"Unit price": {"Format": "0"}}})"),
         "$.components[0].Fields[\"Unit price\"].Format: unknown property of TFieldSettings; "
         "expected one of DisplayLabel, DisplayFormat, EditFormat, EditMask, DisplayValues, "
         "Currency"},
        {"a data set that fails to open",
         defs(R"({"class": "TVQSqlDataSet", "Name": "Q", "DatabaseFile": "shop.sqlite",
                  "SQL": "select nosuch from customers", "Active": true})"),
         "$.components[0].Active: ..."},
        // Sizes and positions the layout arithmetic could not hold in 32 bits.
        {"a height past the layout's range",
         defs(R"({"class": "TVQGroup", "children": [{"class": "TVQBand", "Height": 2147483647}]})"),
         "$.components[0].children[0].Height: Height 2147483647 is out of range (-67108864 .. "
         "67108864)"},
        {"a position past the layout's range",
         defs(R"({"class": "TVQGroup", "children": [{"class": "TVQBand", "Left": -2147483648}]})"),
         "$.components[0].children[0].Left: Left -2147483648 is out of range (-67108864 .. "
         "67108864)"},
        {"a margin past the layout's range",
         defs(R"({"class": "TVQGroup", "Margins": {"TopMargin": -1e308}})"),
         "$.components[0].Margins.TopMargin: TopMargin -1e+308 mm is out of range (at most "
         "17755886 mm)"},
        {"a column spacing past the layout's range",
         defs(R"({"class": "TVQGroup", "children": [{"class": "TVQDetailGrid",
                  "ColSpacing": 1e308}]})"),
         "$.components[0].children[0].ColSpacing: ColSpacing 1e+308 mm is out of range (at most "
         "17755886 mm)"},
        {"a parameter value with a line break",
         defs(R"({"class": "TVQSqlDataSet", "Params": {"a": "x\ny"}})"),
         "$.components[0].Params.a: a value must not contain a line break"},
    };
    TComponent form;
    auto* host = new TVQMemoryDataSet(&form); // a host's data set stays as it was
    // The expected texts of the link rows name Host as a possible target, so it cannot be renamed
    // here alone.
    host->SetName("Host");
    // All rows share one form. A component that a failed load left behind would therefore also
    // disturb the rows after it, through taken names and longer lists of candidates.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        const std::string message = LoadError(r.Text, form);
        // Only a trailing "..." opens the end of a text. In "$.components[0].Name: ..." just the
        // path is compared, while rows with dots in the middle, such as the one for a bad colour,
        // are compared in full.
        if (r.Error.ends_with("...")) {
            const std::string head = r.Error.substr(0, r.Error.size() - 3);
            EXPECT_EQ(message.substr(0, head.size()), head) << message;
        } else {
            EXPECT_EQ(message, r.Error);
        }
        EXPECT_EQ(form.ComponentCount(), 1);
    }
    // "host" collides with Host because letter case is ignored. The message differs from the one
    // for two equal names within a file, since the other holder of the name has no JSON path to
    // point to.
    EXPECT_EQ(LoadError(defs(R"({"class": "TTestLabel", "Name": "host"})"), form),
              "$.components[0].Name: the name \"host\" is already taken by a component of the "
              "owner");
    // A device or a pipe would never end or block: only regular files are read.
    try {
        // LoadError cannot be used here, as it writes its text to defs.json and loads that file.
        // These two cases are about the path itself.
        LoadReportDefinition("/dev/zero", form);
        ADD_FAILURE();
    } catch (const EDefinitionError& e) {
        EXPECT_STREQ(e.what(), "/dev/zero: cannot read the definition: is not a regular file");
    }
    try {
        LoadReportDefinition(Path("none.json"), form);
        ADD_FAILURE();
    } catch (const EDefinitionError& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind(Path("none.json") + ": cannot read the definition: ", 0),
            0u)
            << e.what();
    }
}

TEST_F(Definitions, OutputsCarryTheSettingsOfTheirFormat) {
    TComponent form;
    // The map belongs to the caller and is filled through the pointer in the options. The
    // components may be empty: settings for an output need no report beside them.
    TDefinitionOutputs outputs;
    TDefinitionLoadOptions options;
    options.Outputs = &outputs;
    LoadReportDefinitionFromText(
        R"({"kolvex": 1, "components": [],
            "outputs": {"pdf": {"EmbedFonts": true, "CompressContent": true, "Copies": 2,
                                "ImageFormat": "ifBitmap"}}})",
        "outputs.json", "", form, options);
    // The size is asserted before the lookup, because the index operator would insert an empty
    // entry for "pdf" and hide that the load had made none.
    ASSERT_EQ(outputs.size(), 1u);
    auto* pdf = dynamic_cast<TVQPDFFilter*>(outputs["pdf"].get());
    ASSERT_NE(pdf, nullptr);
    EXPECT_TRUE(pdf->GetEmbedFonts());
    EXPECT_TRUE(pdf->GetCompressContent());
    EXPECT_EQ(pdf->GetCopies(), 2);
    EXPECT_EQ(pdf->GetImageFormat(), ifBitmap);
    // Threads and FileName are not in the text, so they keep the values of a fresh filter.
    // FileName cannot be given in a definition at all; it is refused as an unknown property.
    EXPECT_EQ(pdf->GetThreads(), 0);
    EXPECT_EQ(pdf->GetFileName(), "");
}

// The texts of every page of a prepared report, with their positions.
std::vector<std::string> PageTexts(TVQGraphicStorage& store) {
    // Each text becomes "text@left,top" followed by a space. Other objects, such as lines and
    // pictures, are skipped, so pages that differ only in those compare as equal. A page without
    // text still adds an empty string, which keeps the number of pages part of the comparison.
    std::vector<std::string> pages;
    for (int p = 0; p < store.GetPageCount(); ++p) {
        std::string page;
        auto surface = store.GetPages(p);
        for (int i = 0; i < surface->GetObjectCount(); ++i)
            if (auto* t = dynamic_cast<TVQTextObject*>(surface->ObjectAt(i)))
                page += t->GetText() + "@" + std::to_string(t->GetBoundsRect().Left) + "," +
                        std::to_string(t->GetBoundsRect().Top) + " ";
        pages.push_back(page);
    }
    return pages;
}

TEST_F(Definitions, TheCustomerListExamplePreparesTheSamePagesAfterARoundTrip) {
    ReportServiceMode = true; // an error goes to the log, never to a message box
    TComponent form;
    // The example is read from the build folder, so it has to be there before the test runs.
    // KOLVEX_BINARY_DIR must be a string literal, as the path is made by joining adjacent
    // literals.
    LoadReportDefinition(KOLVEX_BINARY_DIR "/examples/customers.json", form);
    auto* report = dynamic_cast<TVQReport*>(form.FindComponent("CustomerList"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(static_cast<TComponent*>(report->GetExpressionParser()),
              form.FindComponent("Parser"));
    dynamic_cast<TDataSet*>(form.FindComponent("Customers"))->Open(); // as the command will
    ASSERT_TRUE(report->Prepare());
    const std::vector<std::string> pages = PageTexts(report->GetPages());
    ASSERT_GE(pages.size(), 2u) << pages[0]; // 60 customers do not fit one A4 page
    // The title has to be on the first page and the closing text on the last, which shows that the
    // report ran through to its end and did not stop at a page break.
    EXPECT_NE(pages[0].find("Customer List@"), std::string::npos) << pages[0];
    EXPECT_NE(pages.back().find("End of the customer list@"), std::string::npos);

    TComponent copy;
    // Saving and loading use the folder of the original file as their base, so relative file names
    // mean the same files in the copy.
    LoadReportDefinitionFromText(SaveReportDefinitionToText(form, KOLVEX_BINARY_DIR "/examples"),
                                 "copy", KOLVEX_BINARY_DIR "/examples", copy);
    auto* again = dynamic_cast<TVQReport*>(copy.FindComponent("CustomerList"));
    ASSERT_NE(again, nullptr);
    // The copy has its own data set, so opening the first one does nothing for it. Without this
    // the second report would have no customers to print.
    dynamic_cast<TDataSet*>(copy.FindComponent("Customers"))->Open();
    ASSERT_TRUE(again->Prepare());
    // The texts and their positions have to agree on every page, so a property lost in the round
    // trip is noticed if it moves a text or changes the page breaks.
    EXPECT_EQ(PageTexts(again->GetPages()), pages);
}

// Every text of the pages with the font it was recorded in.
std::vector<std::string> PageFonts(TVQGraphicStorage& store) {
    // Built like PageTexts, with the font in place of the position. The style is printed as a
    // number, and 0 stands for a font without any style.
    std::vector<std::string> pages;
    for (int p = 0; p < store.GetPageCount(); ++p) {
        std::string page;
        auto surface = store.GetPages(p);
        for (int i = 0; i < surface->GetObjectCount(); ++i)
            if (auto* t = dynamic_cast<TVQTextObject*>(surface->ObjectAt(i)))
                page += t->GetText() + ": " + t->GetFont().GetName() + " " +
                        std::to_string(t->GetFont().GetSize()) + " style " +
                        std::to_string(t->GetFont().GetStyle()) + "; ";
        pages.push_back(page);
    }
    return pages;
}

// A control that has its own font comes back with that font, not with its parent's: members
// that equal a fresh font's (10 points, no style) are written too.
TEST_F(Definitions, OwnFontsSurviveARoundTripUnderParentsWithOtherFonts) {
    ReportServiceMode = true;
    TComponent form;
    auto* report = new TVQReport(&form);
    report->SetName("FontReport");
    // 9 differs from the 10 points of a fresh font. A control that lost its own font in the round
    // trip would take 9 from here, and one that wrongly got a fresh font would show 10.
    report->GetFont().SetSize(9);
    auto band = [&](const char* name, TVQBandType type) {
        auto* b = new TVQBand(&form);
        b->SetName(name);
        b->SetParent(report);
        b->SetBandType(type);
        b->SetAlign(faTop);
        b->SetHeight(40);
        return b;
    };
    auto label = [&](const char* name, TVQBand* parent, int left) {
        auto* l = new TVQLabel(&form);
        l->SetName(name);
        l->SetParent(parent);
        l->SetCaption(std::string(name) + " text");
        l->SetLeft(left);
        return l;
    };
    TVQBand* title = band("Title", btTitle);
    // Setting a member is enough to give the label a font of its own. The 10 it gets equals a
    // fresh font's size, so a writer that skipped values at their default would lose it.
    label("TenPoints", title, 0)->GetFont().SetSize(10);
    label("NinePoints", title, 200);
    TVQBand* bold = band("Bold", btHeader);
    bold->GetFont().SetStyle(TFontStyles{fsBold});
    // The hardest case: with no style and 10 points, this font equals a fresh one in both members,
    // while the parent band is bold with 9 points. If it were not stored, the label would come
    // back bold and smaller.
    TVQLabel* plain = label("Plain", bold, 0);
    plain->GetFont().SetStyle(TFontStyles{});
    plain->GetFont().SetSize(10);
    label("AlsoBold", bold, 200);
    ASSERT_TRUE(report->Prepare());
    const std::vector<std::string> pages = PageFonts(report->GetPages());
    ASSERT_FALSE(pages.empty());
    // Checked on the original first. Otherwise the comparison at the end could succeed with two
    // reports that are wrong in the same way.
    EXPECT_NE(pages[0].find("TenPoints text: Arial 10 style 0"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Plain text: Arial 10 style 0"), std::string::npos) << pages[0];

    TComponent copy;
    LoadReportDefinitionFromText(SaveReportDefinitionToText(form, Path("")), "copy", Path(""),
                                 copy);
    // One expected row serves both the original and the loaded control. A control with parentFont
    // true shows the values of its parent: AlsoBold gets bold and 9 points from Bold, which in
    // turn takes the 9 from the report.
    struct Row {
        const char* name;
        int size;
        TFontStyles style;
        bool parentFont;
    };
    const Row rows[] = {
        {"FontReport", 9, {}, false},    {"Title", 9, {}, true},       {"TenPoints", 10, {}, false},
        {"NinePoints", 9, {}, true},     {"Bold", 9, {fsBold}, false}, {"Plain", 10, {}, false},
        {"AlsoBold", 9, {fsBold}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* original = dynamic_cast<TControl*>(form.FindComponent(row.name));
        auto* loaded = dynamic_cast<TControl*>(copy.FindComponent(row.name));
        ASSERT_NE(loaded, nullptr);
        // The original is checked against the table as well, so a wrong setup can be told apart
        // from a fault in saving or loading.
        EXPECT_EQ(original->GetFont().GetSize(), row.size);
        EXPECT_EQ(original->GetFont().GetStyle(), row.style);
        const TFont& f = loaded->GetFont();
        // The table has no column for name, colour and pitch, so these are compared with the
        // original control.
        EXPECT_EQ(f.GetName(), original->GetFont().GetName());
        EXPECT_EQ(f.GetSize(), row.size);
        EXPECT_EQ(f.GetStyle(), row.style);
        EXPECT_EQ(f.GetColor(), original->GetFont().GetColor());
        EXPECT_EQ(f.GetPitch(), original->GetFont().GetPitch());
        EXPECT_EQ(loaded->GetParentFont(), row.parentFont);
    }
    // Controls that follow their parent still do after loading.
    auto* loadedBold = dynamic_cast<TControl*>(copy.FindComponent("Bold"));
    // The new size has to reach AlsoBold, which follows the band, and must leave Plain alone at
    // its own 10 points. Equal values right after loading would not show whether that link still
    // works.
    loadedBold->GetFont().SetSize(12);
    EXPECT_EQ(dynamic_cast<TControl*>(copy.FindComponent("AlsoBold"))->GetFont().GetSize(), 12);
    EXPECT_EQ(dynamic_cast<TControl*>(copy.FindComponent("Plain"))->GetFont().GetSize(), 10);
    // Back to 9, as the pages prepared next are compared with those recorded from the original
    // before this change.
    loadedBold->GetFont().SetSize(9);

    auto* again = dynamic_cast<TVQReport*>(copy.FindComponent("FontReport"));
    ASSERT_TRUE(again->Prepare());
    // The last step goes through the printed pages, so the loaded fonts also have to reach the
    // recorded texts and not just the controls.
    EXPECT_EQ(PageFonts(again->GetPages()), pages);
}

} // namespace
} // namespace vq::test
