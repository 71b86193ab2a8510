// Data links: the notices a data source passes from its data set (open, close, move) and how
// links, sources and data sets leave one another.
#include "kolvex/data/memorydataset.h"
#include "kolvex/platform/exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vq {
namespace {

// Writes "A" for an active change (with the link's active state) and "R<recno>" for a record
// change, so a sequence of notices reads as one text.
class RecordingLink : public TDataLink {
public:
    std::string Log;
    std::function<void()> OnNotice;

protected:
    void ActiveChanged() override {
        Log += GetActive() ? "A+ " : "A- ";
        if (OnNotice) OnNotice();
    }
    void RecordChanged() override {
        TDataSet* ds = GetDataSet();
        Log += 'R';
        Log += ds->Eof() ? std::string("eof") : std::to_string(ds->GetRecNo());
        Log += ' ';
        if (OnNotice) OnNotice();
    }
};

void Fill(TVQMemoryDataSet& ds, int rows) {
    ds.DefineField("n", ftInteger);
    for (int i = 1; i <= rows; ++i)
        ds.AppendRecord({i});
}

TEST(DataLink, HearsOpenCloseAndEveryMove) {
    TVQMemoryDataSet ds;
    Fill(ds, 3);
    TDataSource source;
    source.SetDataSet(&ds);
    RecordingLink link;
    link.SetDataSource(&source);
    EXPECT_EQ(link.Log, "A- ");
    link.Log.clear();

    ds.Open();
    ds.Next();
    ds.Next();
    ds.Next(); // past the last: the record changed to none
    ds.Next(); // already at the end: nothing moved
    ds.Prior();
    ds.First();
    ds.First(); // positioning again is a notice too
    ds.Prior(); // before the first: nothing moved
    EXPECT_EQ(ds.MoveBy(5), 2);
    ds.Close();
    ds.Close();
    EXPECT_EQ(link.Log, "A+ R2 R3 Reof R3 R1 R1 R2 R3 Reof A- ");

    // An empty data set opens at the end; its First is a change to no record.
    TVQMemoryDataSet empty;
    empty.DefineField("n", ftInteger);
    empty.Open();
    link.Log.clear();
    source.SetDataSet(&empty);
    empty.First();
    EXPECT_EQ(link.Log, "A+ Reof ");
}

TEST(DataLink, SourceChangesAreActiveChangesAndDisabledSourcesStaySilent) {
    TVQMemoryDataSet a, b;
    Fill(a, 2);
    Fill(b, 2);
    a.Open();
    TDataSource source, other;
    source.SetDataSet(&a);
    other.SetDataSet(&b);
    RecordingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(&b); // another data set, closed
    source.SetDataSet(&b);
    source.SetDataSet(nullptr);
    source.SetDataSet(&a);
    link.SetDataSource(&other);
    EXPECT_EQ(link.Log, "A+ A- A- A+ A- ");
    EXPECT_EQ(link.GetDataSet(), &b);
    link.Log.clear();

    b.Open();
    other.SetEnabled(false);
    EXPECT_FALSE(link.GetActive());
    b.Next();
    b.Close();
    b.Open();
    other.SetEnabled(true);
    b.Next();
    EXPECT_EQ(link.Log, "A+ A- A+ R2 ");
    // The old source's data set no longer reaches the link.
    link.Log.clear();
    a.Next();
    EXPECT_EQ(link.Log, "");
}

TEST(DataLink, LinksSourcesAndDataSetsMayGoInAnyOrder) {
    {
        // The data set goes first: its links hear of it and find no data set.
        auto* ds = new TVQMemoryDataSet;
        Fill(*ds, 1);
        ds->Open();
        TDataSource source;
        source.SetDataSet(ds);
        RecordingLink link;
        link.SetDataSource(&source);
        link.Log.clear();
        delete ds;
        EXPECT_EQ(link.Log, "A- ");
        EXPECT_EQ(source.GetDataSet(), nullptr);
        EXPECT_EQ(link.GetDataSet(), nullptr);
    }
    {
        // The source goes first: the link is left without a source.
        TVQMemoryDataSet ds;
        Fill(ds, 2);
        ds.Open();
        RecordingLink link;
        auto* source = new TDataSource;
        source->SetDataSet(&ds);
        link.SetDataSource(source);
        delete source;
        EXPECT_EQ(link.GetDataSource(), nullptr);
        EXPECT_FALSE(link.GetActive());
        link.Log.clear();
        ds.Next(); // the data set no longer calls the gone source
        EXPECT_EQ(link.Log, "");
    }
    {
        // The link goes first; the source stays and keeps its other link.
        TVQMemoryDataSet ds;
        Fill(ds, 2);
        ds.Open();
        TDataSource source;
        source.SetDataSet(&ds);
        RecordingLink stays;
        stays.SetDataSource(&source);
        auto* goes = new RecordingLink;
        goes->SetDataSource(&source);
        delete goes;
        stays.Log.clear();
        ds.Next();
        EXPECT_EQ(stays.Log, "R2 ");
    }
}

TEST(DataLink, LinksMayLeaveAndJoinWhileANoticeGoesRound) {
    TVQMemoryDataSet ds;
    Fill(ds, 3);
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    RecordingLink first, second, third, late;
    first.SetDataSource(&source);
    second.SetDataSource(&source);
    third.SetDataSource(&source);
    // The first link, hearing the move, takes the second away and brings in a late one.
    first.OnNotice = [&] {
        if (second.GetDataSource()) {
            second.SetDataSource(nullptr);
            late.SetDataSource(&source);
        }
    };
    second.Log.clear();
    third.Log.clear();
    late.Log.clear();
    ds.Next();
    EXPECT_EQ(second.Log, "A- "); // taken away before its turn
    EXPECT_EQ(third.Log, "R2 ");
    EXPECT_EQ(late.Log, "A+ R2 "); // joined during the round and heard the rest of it
    ds.Next();
    EXPECT_EQ(third.Log, "R2 R3 ");
    EXPECT_EQ(late.Log, "A+ R2 R3 ");
    EXPECT_EQ(second.Log, "A- ");
}

} // namespace
} // namespace vq
