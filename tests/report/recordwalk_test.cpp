// The record walk: ranges over a data set, host events that give records, and the record
// actions of the host's record handler.
#include "kolvex/data/memorydataset.h"
#include "kolvex/report/control.h"
#include "kolvex/report/recordwalk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vq {
namespace {

// AssignDataSource is not open to callers of the base class; the using-declaration makes it public
// so that the fixture can tie a walk to a data source directly, with no report or band around it.
class TWalk : public TVQRecordWalk {
public:
    explicit TWalk(TVQCustomControl* sender) : TVQRecordWalk(sender) {}
    using TVQRecordWalk::AssignDataSource;
};

// Ten records numbered 1 to 10.
class RecordWalkTest : public ::testing::Test {
protected:
    // Fields are defined before the records that fill them, and the set is opened before the walk
    // is bound to it. The walk reaches the records only through Source, so closing Data in a test
    // is enough to leave it without any.
    void SetUp() override {
        Data.DefineField("N", ftInteger);
        for (int i = 1; i <= 10; ++i)
            Data.AppendRecord({Variant(i)});
        Data.Open();
        Source.SetDataSet(&Data);
        Walk.AssignDataSource(&Source);
    }

    // The records the walk gives, as "N" or "N#copy" when the copy is above 1, and "-" for a
    // blank; each with its record number when asked.
    std::vector<std::string> Run(bool withRecNo = false) {
        // WalkFirst either stands on the first record to print or is at the end at once, so an
        // empty range skips the loop and gives an empty list.
        std::vector<std::string> seen;
        Walk.WalkFirst();
        EXPECT_FALSE(Walk.GetWalkMoved());
        // The guard stops a walk that never reaches its end after 100 rounds, which then fails on
        // the comparison instead of hanging. It is far above the ten records and few copies used
        // here.
        for (int guard = 0; !Walk.GetWalkEof() && guard < 100; ++guard) {
            // A blank is told by its action alone: the walk holds the record back for the next
            // round, so its N must not be listed yet.
            std::string s = Walk.GetRecordAction() == raBlankAndRetain
                                ? "-"
                                : std::to_string(Data.FieldByName("N").GetAsInteger());
            if (Walk.GetCopyNo() > 1) s.append("#").append(std::to_string(Walk.GetCopyNo()));
            if (withRecNo) s.append("@").append(std::to_string(Walk.GetRecNo()));
            seen.push_back(s);
            // Cleared by hand so that the check below proves that this very WalkNext set the flag.
            // It must be set even by the step that reaches the end.
            Walk.SetWalkMoved(false);
            Walk.WalkNext();
            EXPECT_TRUE(Walk.GetWalkMoved());
        }
        return seen;
    }

    using V = std::vector<std::string>;
    TVQMemoryDataSet Data;
    TDataSource Source;
    TVQCustomControl Sender;
    // Declared last because it is built with the address of Sender and bound to Source; members
    // are destroyed in reverse order, so the walk goes before what it points to.
    TWalk Walk{&Sender};
};

TEST_F(RecordWalkTest, RangesOverADataSet) {
    struct Row {
        const char* name;
        TVQRecordRange range;
        int count;
        // A value of 4 puts the data set on record 5. All records goes back to 1 from there, while
        // the other ranges begin where the set stands: five records asked for from the ninth give
        // only 9 and 10.
        int startAt; // records moved from the first before the walk
        V expected;
    } rows[] = {
        {"all records start at the first",
         rrAllRecords,
         0,
         4,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"next three from the fifth", rrNextN, 3, 4, {"5", "6", "7"}},
        {"next zero", rrNextN, 0, 4, {}},
        {"next N past the end", rrNextN, 5, 8, {"9", "10"}},
        {"current only", rrCurrentOnly, 0, 4, {"5"}},
        {"until the end", rrUntilEof, 0, 7, {"8", "9", "10"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Walk.SetRecordRange(row.range);
        Walk.SetRangeCount(row.count);
        // The previous row leaves the data set wherever its walk ended, so each row goes back to
        // the first record before it moves to its own start.
        Data.First();
        Data.MoveBy(row.startAt);
        EXPECT_EQ(Run(), row.expected);
    }
}

// A closed data set and a walk with no source both count as empty rather than as errors. The data
// count follows the set when it is opened again, and without a source it comes from OnDataCount if
// that is given.
TEST_F(RecordWalkTest, NoRecordsWithoutAnOpenDataSetOrEvent) {
    Data.Close();
    EXPECT_EQ(Run(), V{});
    EXPECT_EQ(Walk.WalkDataCount(), 0);
    Data.Open();
    EXPECT_EQ(Walk.WalkDataCount(), 10);
    TWalk bare(&Sender);
    bare.WalkFirst();
    EXPECT_TRUE(bare.GetWalkEof());
    EXPECT_EQ(bare.WalkDataCount(), 0);
    bare.OnDataCount = [](TVQCustomControl*, int& n) { n = 42; };
    EXPECT_EQ(bare.WalkDataCount(), 42);
}

TEST_F(RecordWalkTest, HostEventGivesRecords) {
    TWalk walk(&Sender);
    int given = 0;
    TVQCustomControl* sender = nullptr;
    // The event is asked once for each record, and the answer false ends the walk: five calls
    // answer true and are numbered 1 to 5, the next gives no record. The sender it receives is the
    // control passed to the constructor.
    walk.OnNeedData = [&](TVQCustomControl* s, bool& more) {
        sender = s;
        more = given < 5;
        if (more) ++given;
    };
    std::vector<int> recNos;
    for (walk.WalkFirst(); !walk.GetWalkEof(); walk.WalkNext())
        recNos.push_back(walk.GetRecNo());
    EXPECT_EQ(recNos, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(sender, &Sender);
}

TEST_F(RecordWalkTest, RecordActions) {
    // The handler's answers, by the value of N and the copy offered.
    int blanks = 0;
    // Copies and blanks do not use up the range count: with N = 3, record 1 offered as copies 1, 2
    // and 3 still leaves room for records 2 and 3. In the blank row, blanks goes up only when N is
    // 2, so the first offer answers blank and the second uses the record under the same number 2.
    struct Row {
        const char* name;
        TVQRecordRange range;
        std::function<TVQRecordAction(int n, int copy, bool& eof)> answer;
        V expected;
    } rows[] = {
        {"the first two ignored start at the third with number 1",
         rrAllRecords,
         [](int n, int, bool&) { return n <= 2 ? raIgnoreIt : raUseIt; },
         {"3@1", "4@2", "5@3", "6@4", "7@5", "8@6", "9@7", "10@8"}},
        {"used and retained twice prints three copies",
         rrNextN,
         [](int n, int copy, bool&) { return n == 1 && copy < 3 ? raUseAndRetain : raUseIt; },
         {"1@1", "1#2@1", "1#3@1", "2@2", "3@3"}},
        {"blank and retain prints a blank, then the record",
         rrNextN,
         [&](int n, int, bool&) { return n == 2 && blanks++ == 0 ? raBlankAndRetain : raUseIt; },
         {"1@1", "-@2", "2@2", "3@3"}},
        {"ignored records do not count towards N",
         rrNextN,
         [](int n, int, bool&) { return n % 2 == 0 ? raIgnoreIt : raUseIt; },
         {"1@1", "3@2", "5@3"}},
        {"end of data set by the handler prints nothing of that call",
         rrAllRecords,
         [](int n, int, bool& eof) {
             // The end wins over the action returned with it: record 4 is answered raUseIt and
             // still does not appear.
             if (n == 4) eof = true;
             return raUseIt;
         },
         {"1@1", "2@2", "3@3"}},
        {"an ignored current record gives no record",
         rrCurrentOnly,
         [](int, int, bool&) { return raIgnoreIt; },
         {}},
        {"a retained current record prints again",
         rrCurrentOnly,
         [](int, int copy, bool&) { return copy < 2 ? raUseAndRetain : raUseIt; },
         {"1@1", "1#2@1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Walk.SetRecordRange(row.range);
        // Only the rrNextN rows depend on this count; the other ranges give their records
        // regardless of it.
        Walk.SetRangeCount(3);
        // Holds row by reference, so it is valid only while the table lives; each pass replaces it
        // before walking again.
        Walk.OnDataRecord = [&](TVQCustomControl*, int, int copy, bool& eof,
                                TVQRecordAction& action) {
            // With the end already reached there is no record to judge, so the action stays as it
            // was passed in.
            if (eof) return;
            action = row.answer(Data.FieldByName("N").GetAsInteger(), copy, eof);
        };
        Data.First();
        EXPECT_EQ(Run(true), row.expected);
    }
}

} // namespace
} // namespace vq
