#!/bin/sh
# The folders keep to what they may touch: platform/ is pure and includes
# nothing of the Linux side below it; the sheet printer stands on common/
# alone (its main.cc builds the OS objects, as every main.cc does). Prints
# each include that crosses a line.
cd "$(dirname "$0")/.." || exit 2
status=0
for f in platform/*.h platform/*.cc; do
  if grep -Hn '#include "platform/linux/' "$f"; then status=1; fi
done
for f in sheet/*.h sheet/*.cc; do
  [ "$f" = sheet/main.cc ] && continue
  if grep -Hn '#include "platform/' "$f"; then status=1; fi
done
exit $status
