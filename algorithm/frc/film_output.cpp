// Output phase step: keeps the output phase aligned with the input frames the ME stage works
// on, and asks the host to combine frames when the ME stage runs ahead.
#include "film_output.h"

extern "C" {

// The cadence-driven step comes with film detection; until then the plain n:m step of the
// stage driver stands.
void frc_film_output(struct frc_alg_data* ctx, struct frc_host_data* rec, int32_t flag_cnt, int32_t set_sum,
                     uint8_t frc_phs, uint8_t mode) {
  (void)ctx;
  (void)rec;
  (void)flag_cnt;
  (void)set_sum;
  (void)frc_phs;
  (void)mode;
}

}  // extern "C"
