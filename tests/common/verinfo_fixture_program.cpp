// A program that carries nothing but a version record for 1.2.3.4, so the tests can read a record
// from an executable the linker really produced.
#include "common/version_record.h"

ORV_EMBED_VERSION_RECORD(1, 2, 3, 4)

int main() {
  return 0;
}
