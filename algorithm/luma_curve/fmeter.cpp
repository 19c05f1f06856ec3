// Frequency-meter detail score. Each bank counts picture detail in three frequency classes;
// pictures whose detail sits mostly in the two higher classes score high. Bank 0 measures
// pictures up to 1920x1080, bank 1 larger ones.
#include <kernel/kernel.h>

#include "fmeter.h"

#define FMETER_BANK1_WORD 16

extern "C" {

struct fmeter_drv_param* p_fmeter_drv_param;

int32_t fmeter_bank_score(const uint32_t* c) {
  const uint64_t n = uint64_t{c[0]} + c[1] + c[2];
  // No counts at all is a flat picture without detail.
  if (n == 0) return 0;
  const uint64_t r = 1000 * (uint64_t{c[0]} + c[1]) / n;
  if (r > 302) return 100;
  const uint64_t a = min<uint64_t>(1000 * uint64_t{c[0]} / n, 100);
  return static_cast<int32_t>(max<uint64_t>(a, r / 3));
}

void fmeter_cal_score(uint32_t width, uint32_t height) {
  fmeter_drv_param* rec = p_fmeter_drv_param;
  if (rec == nullptr || rec->fmeter_cnt == nullptr) return;
  const uint32_t* cnt = rec->fmeter_cnt;
  rec->fmeter_score0 = fmeter_bank_score(cnt);
  rec->fmeter_score1 = fmeter_bank_score(cnt + FMETER_BANK1_WORD);

  const int bank = (width <= 1920 && height <= 1080) ? 0 : 1;
  const int32_t s = bank == 0 ? rec->fmeter_score0 : rec->fmeter_score1;
  const uint32_t* c = cnt + (bank == 0 ? 0 : FMETER_BANK1_WORD);
  const int32_t level = rec->fmeter_dbg_level != nullptr ? *rec->fmeter_dbg_level : 0;
  if (level == 3)
    pr_info("fmeter%d: cnt0 = %u, cnt1 = %u, cnt2 = %u, cnt3 = %u", bank, c[0], c[1], c[2], c[3]);
  else if (level == 2) {
    if (bank == 0)
      pr_info("fmeter0_score = %d", s);
    else
      pr_info("fmeter1_score = %d", s);
  }

  rec->fmeter_hundreds = static_cast<uint8_t>(s / 100);
  rec->fmeter_tens = static_cast<uint8_t>((s % 100) / 10);
  rec->fmeter_units = static_cast<uint8_t>(s % 10);
  rec->fmeter_score_div10 = s / 10;
}

}
