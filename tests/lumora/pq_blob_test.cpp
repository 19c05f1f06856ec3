// Parameter set defaults, both blob formats, level selection and refused blobs.
#include "lumora.h"
#include "lumora_fixture.h"

namespace {

using LumoraPqBlob = LumoraTest;

// Stores v little-endian over four existing bytes, so b must already reach at + 4. The cast to
// unsigned keeps the shifts well defined for negative values.
void put32(std::vector<uint8_t>& b, std::size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
// Unlike put32 this appends, low byte first: 256 becomes 00 01. Calls must therefore follow the
// order of the trailer.
void push16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Record sizes in bytes, four per word: 137 level words, 1032 common words and 1162 old-format
// entries.
constexpr std::size_t kLevel = 548, kCommon = 4128, kOld = 4648;

// New format: levels of 137 words with word w of level l = 1000 * (l + 1) + w; common record
// word 0 = fw_sel 1, word k = 50000 + k; trailer rows x cols RGB gains and a 2 x 3 table.
std::vector<uint8_t> new_blob(int levels, uint16_t rows = 1, uint16_t cols = 2, bool table = true) {
  // The fixed records are sized up front and filled in place, so the first push16 lands right
  // behind them, at byte 5224 for two levels.
  std::vector<uint8_t> b(levels * kLevel + kCommon, 0);
  for (int l = 0; l < levels; ++l)
    for (int w = 0; w < 137; ++w) put32(b, l * kLevel + w * 4, 1000 * (l + 1) + w);
  const std::size_t c = levels * kLevel;
  put32(b, c, 1);
  for (int k = 1; k < 1032; ++k) put32(b, c + 4 * k, 50000 + k);
  push16(b, rows);
  push16(b, cols);
  for (int i = 0; i < 3 * rows * cols; ++i) push16(b, 256);
  if (table) {
    push16(b, 1);   // k_bin - 1
    push16(b, 2);   // apl_bin - 1
    push16(b, 45);  // imax
    push16(b, 22);  // ibase
    // Two k bins, three apl bins and the 2 x 3 table entries, eleven values from 100 to 110.
    for (int i = 0; i < 2 + 3 + 6; ++i) push16(b, static_cast<uint16_t>(100 + i));
  } else {
    // Four zero words take the place of the table header, which the module reads as no table.
    for (int i = 0; i < 4; ++i) push16(b, 0);
  }
  return b;
}

// The low byte is the format version, 0x10, and the next byte the level count, so two levels give
// 0x210.
uint32_t new_header(int levels) { return 16u | (static_cast<uint32_t>(levels) << 8); }

// Where level word w lands (written out from the mapping): -1 is the panel's remap byte.
int level_target(int w) {
  // Runs of words keep their order but go to two separate areas, entries 3 to 71 and 1162 to 1231.
  // For example word 36 lands in entry 22 and word 136 in entry 1230.
  if (w <= 9) return 3 + w;
  if (w <= 23) return 1162 + (w - 10);
  if (w == 24) return 13;
  if (w == 25) return 14;
  if (w == 26) return 15;
  if (w == 27) return 1231;
  if (w <= 32) return 16 + (w - 28);
  if (w == 33) return 1176;
  if (w == 34) return 1177;
  if (w <= 47) return 21 + (w - 35);
  if (w == 48) return 1178;
  if (w == 49) return 1179;
  if (w == 50) return -1;
  if (w == 51) return 71;
  if (w <= 68) return 36 + (w - 52);
  if (w <= 85) return 53 + (w - 69);
  if (w <= 102) return 1180 + (w - 86);
  if (w <= 119) return 1197 + (w - 103);
  return 1214 + (w - 120);
}

TEST_F(LumoraPqBlob, LoadImageDefaults) {
  // Binding runs no vsync, so these are the values as loaded, before the countdown resets
  // parameters.
  bind();
  const int32_t* p = pq();
  struct expect {
    int idx;
    int32_t value;
  };
  const expect table[] = {
      {0, 0},       {3, 3},          {5, 96},     {13, 4095}, {15, 2},   {18, 1536}, {22, 512},
      {27, 1536},   {34, 2764800},   {35, 384},   {36, 0},    {37, 256}, {51, 3840}, {52, 4095},
      {69, 4095},   {71, 1024},      {73, 1},     {74, 0},    {1161, 0}, {1165, 127}, {1169, 112},
      {1174, 2},    {1175, 1},       {1176, 1},   {1196, 4095}, {1197, 0}, {1230, 4095}, {1234, 63},
      {1235, -1},   {1236, -1},      {1237, 1023},
  };
  for (const expect& e : table) EXPECT_EQ(p[e.idx], e.value) << e.idx;
  // 255 means that no level has been applied yet; the refusal tests below rely on the same value.
  EXPECT_EQ(sta().pq_level, 255);
  EXPECT_EQ(sta().pq_num, 4);
  EXPECT_EQ(sta().pq_size, 4648u);
  EXPECT_EQ(sta().get_hist_freq, 0xffff);
  EXPECT_EQ(sym<uint32_t>("ldc_min_gain_lut")[63], 64u);
}

TEST_F(LumoraPqBlob, NewFormatLevelAndCommonRecords) {
  const std::vector<uint8_t> blob = new_blob(2);
  cvx_host::ldim_set_blob(blob, new_header(2));
  // The second level is chosen so that its words, 2000 + w, cannot be confused with those of the
  // first record.
  cvx_host::ldim_conf().level_idx = 1;
  start();
  EXPECT_EQ(sta().pq_parsed, 0);  // nothing during the countdown
  cvx_host::ldim_vsync();
  EXPECT_EQ(sta().pq_parsed, 1);
  EXPECT_EQ(sta().pq_level, 1);
  EXPECT_EQ(sta().pq_num, 2);
  EXPECT_EQ(sta().pq_size, 548u);
  const int32_t* p = pq();
  for (int w = 0; w < 137; ++w) {
    const int t = level_target(w);
    if (t < 0) {
      // The panel field is one byte, so word 50 is truncated: 2050 becomes 2.
      EXPECT_EQ(cvx_host::ldim_panel().remap_en, static_cast<uint8_t>(2000 + w)) << w;
    } else {
      EXPECT_EQ(p[t], 2000 + w) << w;
    }
  }
  // Common record: fw_sel, entries 1232..1237, 70 and the gain table.
  EXPECT_EQ(cvx_host::ldim_conf().fw_sel, 1);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(p[1231 + k], 50000 + k);
  EXPECT_EQ(p[70], 50007);
  // The gain table fills 1024 entries from 74 to 1097, so its last value is 50008 + 1023 = 51031,
  // and the same values must reach ldc_gain_lut_array.
  EXPECT_EQ(p[74], 50008);
  EXPECT_EQ(p[1097], 51031);
  EXPECT_EQ(sym<uint32_t>("ldc_gain_lut_array")[1023], 51031u);
  // The trailer's table announced dy 1, dx 2, imax 45, ibase 22.
  EXPECT_EQ(var<ldc_fw_cmptb>("fw_cmptb").en, 1);
  // The trailer stores bin counts minus one, and dy and dx keep that form: 2 k bins give 1, 3 apl
  // bins give 2.
  EXPECT_EQ(sta().cmptb_dy, 1);
  EXPECT_EQ(sta().cmptb_dx, 2);
  EXPECT_EQ(sta().rgb_row, 1);
  EXPECT_EQ(sta().rgb_col, 2);
  // cur_pq points into the host's blob rather than to a copy, here at the second 548-byte record.
  EXPECT_EQ(sta().cur_pq, cvx_host::ldim_conf().pq_blob + 548);
  EXPECT_TRUE(logged("lumora: rgb:row=1, col=2, cmptb dx=2, dy=1, ibase=22, imax=45, en=1"));
  EXPECT_TRUE(logged("lumora: level_idx = 1, pq_size=0x224"));
  // The length follows from the blob: 5224 bytes of records, 4 of grid size, 12 of gains and 30 of
  // table make 5270, or 0x1496.
  char line[160];
  std::snprintf(line, sizeof line, "lumora: pq_header=0x210, pq_len=0x%x, pq_num=2, pq_size=0x224, pq_ver=0x10",
                static_cast<unsigned>(blob.size()));
  EXPECT_TRUE(logged(line)) << line;
  // Switching level re-applies, switching back to the same record changes nothing.
  cvx_host::ldim_conf().level_idx = 0;
  cvx_host::ldim_vsync();
  EXPECT_EQ(p[3], 1000);
  EXPECT_EQ(var<ldc_extra_item>("extra_item").level_switch_hold_cnt, 2);
}

TEST_F(LumoraPqBlob, TrailerWithoutATableLeavesCompensationOff) {
  // The gains of a 2 x 2 grid come before the zero header, so the parser has to step over 24 bytes
  // to find that there is no table. The level is still applied.
  cvx_host::ldim_set_blob(new_blob(1, 2, 2, false), new_header(1));
  start();
  cvx_host::ldim_vsync();
  EXPECT_EQ(sta().pq_parsed, 1);
  EXPECT_EQ(var<ldc_fw_cmptb>("fw_cmptb").en, 0);
  EXPECT_EQ(sta().rgb_row, 2);
  EXPECT_EQ(pq()[3], 1000);
}

std::vector<uint8_t> old_blob(int levels) {
  std::vector<uint8_t> b(levels * kOld, 0);
  for (int l = 0; l < levels; ++l) {
    // Entry e of level l holds 7 * e + l, so both a shifted entry and a wrong level show up. The
    // first three are then overwritten with 1 because they serve as flags.
    for (int e = 0; e < 1162; ++e) put32(b, l * kOld + 4 * e, 7 * e + l);
    put32(b, l * kOld + 0, 1);  // func_en
    put32(b, l * kOld + 4, 1);  // remap_en
    put32(b, l * kOld + 8, 1);  // fw_sel
  }
  return b;
}

TEST_F(LumoraPqBlob, OldFormatRecordReplacesTheFirstEntries) {
  struct old_case {
    uint32_t header;
    int levels;
  };
  // With a header the size is pq_len / pq_num; without, pq_num is pq_len / 4648.
  const old_case cases[] = {{0x0203, 2}, {0, 3}};
  for (const old_case& c : cases) {
    SCOPED_TRACE(c.header);
    host(0, 2, 3);
    cvx_host::ldim_set_blob(old_blob(c.levels), c.header);
    cvx_host::ldim_conf().level_idx = 1;
    start();
    cvx_host::ldim_vsync();
    EXPECT_EQ(sta().pq_num, c.levels);
    EXPECT_EQ(sta().pq_size, 4648u);
    EXPECT_EQ(sta().pq_level, 1);
    const int32_t* p = pq();
    // Entries 0 to 2 are the flags, checked separately below; the + 1 comes from level index 1.
    for (int e = 3; e < 1162; ++e) ASSERT_EQ(p[e], 7 * e + 1) << e;
    EXPECT_EQ(p[1162], 6);  // beyond the record: untouched
    EXPECT_EQ(cvx_host::ldim_panel().func_en, 1);
    EXPECT_EQ(cvx_host::ldim_panel().remap_en, 1);
    EXPECT_EQ(cvx_host::ldim_conf().fw_sel, 1);
    // The lookup tables are filled from the record too: the gain table starts at entry 74, and the
    // last of the 64 minimum gains is entry 1161.
    EXPECT_EQ(sym<uint32_t>("ldc_gain_lut_array")[0], 7u * 74 + 1);
    EXPECT_EQ(sym<uint32_t>("ldc_min_gain_lut")[63], 7u * 1161 + 1);
    // Unloading ends this case's module, so the next case binds a newly loaded one to its own
    // host.
    unload();
  }
}

TEST_F(LumoraPqBlob, BadBlobsAreRefusedAndChangeNothing) {
  struct bad_case {
    const char* what;
    std::vector<uint8_t> blob;
    uint32_t header;
  };
  std::vector<uint8_t> short_common = new_blob(2);
  // One byte short of a complete common record.
  short_common.resize(2 * kLevel + kCommon - 1);
  std::vector<uint8_t> no_trailer = new_blob(2);
  // Ends exactly after the common record, so even the grid size is missing.
  no_trailer.resize(2 * kLevel + kCommon);
  std::vector<uint8_t> short_rgb = new_blob(1, 4, 4);
  // Keeps the grid size, all 96 bytes of gains and 6 of the 8 bytes of the table header.
  short_rgb.resize(kLevel + kCommon + 4 + 2 * 3 * 16 + 6);
  std::vector<uint8_t> short_table = new_blob(1);
  // Only the last byte of the last table entry is missing.
  short_table.pop_back();
  const bad_case cases[] = {
      {"common", short_common, new_header(2)},
      {"trailer", no_trailer, new_header(2)},
      {"rgb", short_rgb, new_header(1)},
      {"table", short_table, new_header(1)},
      {"old size", old_blob(2), 0x0303},  // three levels announced in two records' bytes
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    host(0, 2, 3);
    cvx_host::ldim_set_blob(c.blob, c.header);
    // Level 0 is in range for every case, so the refusal comes from the blob's size and not from
    // the level check.
    cvx_host::ldim_conf().level_idx = 0;
    start();
    // The snapshot is taken after start(), because the countdown itself resets parameters.
    const std::vector<int32_t> before(pq(), pq() + LDC_PQ_NUM);
    const uint8_t panel_remap = cvx_host::ldim_panel().remap_en;
    // Clearing the log here limits the count below to the three vsyncs that see the blob.
    kernel_host::log_clear();
    cvx_host::ldim_vsync(3);
    EXPECT_EQ(std::vector<int32_t>(pq(), pq() + LDC_PQ_NUM), before);
    EXPECT_EQ(cvx_host::ldim_panel().remap_en, panel_remap);
    EXPECT_EQ(sta().pq_parsed, 0);
    EXPECT_EQ(sta().pq_level, 255);
    EXPECT_EQ(var<ldc_fw_cmptb>("fw_cmptb").en, 0);
    EXPECT_EQ(log_count_prefix("lumora: error: pq blob refused: "), 1);  // once, not every vsync
    unload();
  }
}

TEST_F(LumoraPqBlob, ZeroLevelCountIsReported) {
  // The header is not zero, so the count is taken from its second byte, which is 0, instead of
  // being worked out from the length.
  cvx_host::ldim_set_blob(old_blob(1), 0x0003);
  start();
  cvx_host::ldim_vsync();
  EXPECT_TRUE(logged("lumora: error: ldim_driver.pq_num is wrong!!"));
  EXPECT_EQ(sta().pq_parsed, 0);
}

TEST_F(LumoraPqBlob, LevelBeyondTheBlobDoesNothing) {
  cvx_host::ldim_set_blob(new_blob(2), new_header(2));
  // Two levels allow index 0 and 1, so 2 is the first value out of range.
  cvx_host::ldim_conf().level_idx = 2;
  start();
  const int32_t mode = pq()[3];
  cvx_host::ldim_vsync(2);
  // This message comes on every vsync, whereas a refused blob is reported once.
  EXPECT_EQ(log_count_prefix("lumora: level_idx = 2 is bigger than max level index(1)!!, do nothing!"), 2);
  EXPECT_EQ(pq()[3], mode);
  EXPECT_EQ(sta().pq_level, 255);
}

TEST_F(LumoraPqBlob, SameRecordTwiceAndFrozenParameters) {
  const std::vector<uint8_t> blob = new_blob(1);
  cvx_host::ldim_set_blob(blob, new_header(1));
  start();
  cvx_host::ldim_vsync();
  // This flag marks parameters that were stored but not yet taken up by a vsync. The vsync above
  // has cleared it.
  uint8_t& pending = var<uint8_t>("ldc_fw_pq_update");
  ASSERT_EQ(sta().pq_level, 0);
  ASSERT_EQ(pending, 0);
  const uint8_t* record = cvx_host::ldim_conf().pq_blob;
  rec().pq_set_cb(record);
  EXPECT_EQ(pending, 0);  // same bytes: nothing applied
  std::vector<uint8_t> other(record, record + kLevel);
  // Changing the first word, which lands in entry 3, is enough to make the record count as new.
  put32(other, 0, 2);
  rec().fw_ctrl |= LDC_CTRL_PQ_FREEZE;
  rec().pq_set_cb(other.data());
  EXPECT_TRUE(logged("lumora: pq bypass for debug"));
  EXPECT_EQ(pq()[3], 1000);
  EXPECT_EQ(pending, 0);
  rec().fw_ctrl &= ~LDC_CTRL_PQ_FREEZE;
  // The same record is accepted once the freeze is lifted, so the frozen call must not have
  // remembered it as already applied.
  rec().pq_set_cb(other.data());
  EXPECT_EQ(pq()[3], 2);
  EXPECT_EQ(pending, 1);
  rec().pq_set_cb(nullptr);  // nothing
}

}  // namespace
