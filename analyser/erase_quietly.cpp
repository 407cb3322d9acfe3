// EraseQuietly: deleting a file whose absence or protection does not matter.
#include "analyser/support_routines.h"
#include "platform/file_names.h"

void EraseQuietly(const ShortString<255>& name) {
  // Nothing stays pending: the platform's operations report their own
  // results, so the next file operation is not affected.
  (void)EraseFile(name.view());
}
