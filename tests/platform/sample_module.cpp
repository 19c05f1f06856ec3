// A minimal module for the loader tests: static state, parameters of several types, exports,
// a delayed work item, and an init result taken from the program that loads it.
#include <kernel/kernel.h>

// Defined by the loading test program; a non-zero value makes init fail with it.
extern "C" int sample_init_result;

static int load_count;
static int work_runs;
static struct delayed_work sample_work;

static int sample_int = 5;
static unsigned char sample_byte = 7;
static bool sample_bool;
static char* sample_text;
static int sample_ro = 42;
static long sample_long = -3;
static unsigned short sample_ushort = 65535;

module_param(sample_int, int, 0644);
module_param(sample_byte, byte, 0644);
module_param(sample_bool, bool, 0644);
module_param(sample_text, charp, 0644);
module_param(sample_ro, int, 0444);
module_param(sample_long, long, 0644);
module_param(sample_ushort, ushort, 0644);

static int sample_load_count(void) { return load_count; }
static int sample_work_runs(void) { return work_runs; }
static void sample_work_fn(struct work_struct*) { ++work_runs; }
static bool sample_queue_work(unsigned long delay) { return schedule_delayed_work(&sample_work, delay); }
static int sample_unexported(void) { return 0; }

EXPORT_SYMBOL(sample_load_count);
EXPORT_SYMBOL(sample_work_runs);
EXPORT_SYMBOL(sample_queue_work);

static int sample_init(void) {
  ++load_count;
  INIT_DELAYED_WORK(&sample_work, sample_work_fn);
  pr_info("sample: init %d\n", load_count);
  return sample_init_result + sample_unexported();
}

static void sample_exit(void) { pr_info("sample: exit %d\n", load_count); }

module_init(sample_init);
module_exit(sample_exit);
