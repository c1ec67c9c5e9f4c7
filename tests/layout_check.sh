#!/bin/sh
# The folders keep to what they may touch: platform/ is pure and includes
# nothing of the Linux side below it. Prints each include that crosses a line.
cd "$(dirname "$0")/.." || exit 2
status=0
for f in platform/*.h platform/*.cc; do
  if grep -Hn '#include "platform/linux/' "$f"; then status=1; fi
done
exit $status
