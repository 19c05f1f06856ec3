// The start-up register settings written at load.
#include <set>

#include "velmoc_fixture.h"

namespace velmoc_test {
namespace {

// A run of rows: how many, the register range they lie in, the first and last register, and
// whether they ascend.
struct run {
  std::size_t count;
  uint32_t lo, hi;
  // A run that doesn't ascend is still checked for its first register, but last is ignored, so the
  // dehalo row leaves it 0.
  uint32_t first, last;
  bool ascending;
};

// The order of entries is the expected write order, and the counts add up to 1195. A count may be
// smaller than its range because of gaps: 0x8A00 to 0x8A1A spans 27 registers but holds 22 rows.
const std::vector<run> runs = {
    {15, 0x8C00, 0x8C0E, 0x8C00, 0x8C0E, true},  {24, 0xE300, 0xE317, 0xE300, 0xE317, true},
    {1, 0xC0E8, 0xC0E8, 0xC0E8, 0xC0E8, true},   {1, 0xE0E8, 0xE0E8, 0xE0E8, 0xE0E8, true},
    {12, 0xE811, 0xE81E, 0xE811, 0xE81E, true},  {43, 0x8150, 0x817B, 0x8150, 0x817B, true},
    {22, 0x8A00, 0x8A1A, 0x8A00, 0x8A1A, true},  {219, 0xE500, 0xE5DB, 0xE500, 0xE5DB, true},
    {53, 0xE600, 0xE635, 0xE600, 0xE635, true},  {14, 0xE400, 0xE40E, 0xE400, 0xE40E, true},
    {30, 0x8D00, 0x8D1D, 0x8D00, 0x8D1D, true},  {68, 0x8100, 0x814B, 0x8100, 0x814B, true},
    // 72 rows of the dehalo block, starting at 0xAF1C; their order is the hardware's.
    {72, 0xAF00, 0xAFFF, 0xAF1C, 0, false},      {144, 0x8B00, 0x8B8F, 0x8B00, 0x8B8F, true},
    {130, 0xE410, 0xE49B, 0xE410, 0xE49B, true}, {2, 0xE711, 0xE71D, 0xE711, 0xE71D, true},
    {109, 0xA500, 0xA580, 0xA500, 0xA580, true}, {84, 0xA300, 0xA363, 0xA300, 0xA363, true},
    {22, 0xB000, 0xB017, 0xB000, 0xB017, true},  {46, 0xA600, 0xA62D, 0xA600, 0xA62D, true},
    {63, 0xA100, 0xA13E, 0xA100, 0xA13E, true},  {2, 0xAE2B, 0xAE36, 0xAE2B, 0xAE36, true},
    {10, 0xEA80, 0xEA89, 0xEA80, 0xEA89, true},  {9, 0x4300, 0x4308, 0x4300, 0x4308, true},
};

TEST(VelmocRegsTable, RunCountsAddUpToTheTable) {
  std::size_t total = 0;
  for (const run& r : runs) total += r.count;
  EXPECT_EQ(total, table_rows);
  EXPECT_EQ(runs.size(), 24u);
}

// The log is not cleared after loading, so its index 0 is the table's first row. A failed load
// stops in SetUp, and the test body doesn't run.
class RegsTableTest : public VelmocHost {
 protected:
  void SetUp() override {
    VelmocHost::SetUp();
    ASSERT_NE(load(), nullptr);
  }
};

TEST_F(RegsTableTest, LoadStartsWithTheTableAsCpuWrites) {
  const auto& w = cvx_host::reg_write_log();
  ASSERT_GE(w.size(), table_rows);
  // Load may write more after the table, so only the first table_rows entries are held to this
  // kind.
  for (std::size_t i = 0; i < table_rows; ++i)
    EXPECT_EQ(w[i].kind, cvx_host::write_kind::by_cpu) << "row " << i;
}

TEST_F(RegsTableTest, RunsComeInOrderWithTheirCounts) {
  const auto& w = cvx_host::reg_write_log();
  ASSERT_GE(w.size(), table_rows);
  // Index of the current run's first row in the log. Run 0 covers entries 0 to 14, so run 1 must
  // start at entry 15 with 0xE300. The indexing stays inside the table only while the counts add
  // up to table_rows.
  std::size_t at = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const run& r = runs[k];
    SCOPED_TRACE("run " + std::to_string(k));
    EXPECT_EQ(w[at].reg, r.first);
    if (r.ascending) {
      EXPECT_EQ(w[at + r.count - 1].reg, r.last);
    }
    for (std::size_t i = at; i < at + r.count; ++i) {
      EXPECT_GE(w[i].reg, r.lo);
      EXPECT_LE(w[i].reg, r.hi);
      // The first row of a run has no predecessor to beat, since runs may step down: 0xC0E8
      // follows 0xE317.
      if (r.ascending && i > at) {
        EXPECT_GT(w[i].reg, w[i - 1].reg);
      }
    }
    at += r.count;
  }
}

// The ascending runs have disjoint ranges and can't repeat a register, so this matters mainly for
// the unordered dehalo run, where the order test would let a duplicate pass.
TEST_F(RegsTableTest, EveryRegisterOnce) {
  const auto& w = cvx_host::reg_write_log();
  ASSERT_GE(w.size(), table_rows);
  std::set<uint32_t> seen;
  for (std::size_t i = 0; i < table_rows; ++i) EXPECT_TRUE(seen.insert(w[i].reg).second) << std::hex << w[i].reg;
}

TEST_F(RegsTableTest, QuotedRows) {
  struct row {
    uint32_t reg, value;
  };
  const row quoted[] = {{0x8C00, 0},          {0x8C01, 0x710},      {0x8C02, 0x02000200}, {0x8C03, 0x40},
                        {0x8C04, 0x21B},      {0x8D00, 0x0F820009}, {0x8100, 0x11E00870}, {0x4308, 6}};
  const auto& w = cvx_host::reg_write_log();
  ASSERT_GE(w.size(), table_rows);
  for (const row& q : quoted) {
    // Without this flag, a quoted register absent from the table would pass unnoticed, because the
    // value check runs only on a match.
    bool found = false;
    for (std::size_t i = 0; i < table_rows; ++i)
      if (w[i].reg == q.reg) {
        EXPECT_EQ(w[i].value, q.value) << std::hex << q.reg;
        found = true;
      }
    EXPECT_TRUE(found) << std::hex << q.reg;
  }
}

TEST_F(RegsTableTest, ReinitWritesTheSameTableAgain) {
  // A copy, not a reference: the log is cleared next and then refilled by the reinit callback.
  const std::vector<cvx_host::reg_write> at_load(cvx_host::reg_write_log().begin(),
                                                 cvx_host::reg_write_log().begin() + table_rows);
  cvx_host::reg_write_log_clear();
  rec().reinit_cb(&rec());
  const auto& w = cvx_host::reg_write_log();
  ASSERT_GE(w.size(), table_rows);
  for (std::size_t i = 0; i < table_rows; ++i) {
    EXPECT_EQ(w[i].reg, at_load[i].reg);
    EXPECT_EQ(w[i].value, at_load[i].value);
    EXPECT_EQ(w[i].kind, cvx_host::write_kind::by_cpu);
  }
}

}  // namespace
}  // namespace velmoc_test
