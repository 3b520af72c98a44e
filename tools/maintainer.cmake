# SPDX-License-Identifier: MIT
# The package's maintainer: DEBFULLNAME and DEBEMAIL when set, as Debian's
# own tools take them (DEBEMAIL may also be "Name <address>"); else the
# default below. Included by the top CMakeLists.txt at each configure, so a
# changed environment is taken up then; also runs alone, as
#   cmake -Ddist_dir=DIR -P tools/maintainer.cmake
# Writes DIR/maintainer and DIR/maintainer-from, which ./dev package shows.
set(DIRASSIST_DEFAULT_MAINTAINER "The dirassist developers <dirassist@example.org>")
set(maint_name "$ENV{DEBFULLNAME}")
set(maint_mail "$ENV{DEBEMAIL}")
if(maint_mail MATCHES "^(.*[^ ]) *<([^>]+)>$")
  if(maint_name STREQUAL "")
    set(maint_name "${CMAKE_MATCH_1}")
  endif()
  set(maint_mail "${CMAKE_MATCH_2}")
endif()
if(NOT maint_name STREQUAL "" AND NOT maint_mail STREQUAL "")
  set(DIRASSIST_MAINTAINER "${maint_name} <${maint_mail}>")
  set(DIRASSIST_MAINTAINER_FROM "DEBFULLNAME/DEBEMAIL")
else()
  set(DIRASSIST_MAINTAINER "${DIRASSIST_DEFAULT_MAINTAINER}")
  set(DIRASSIST_MAINTAINER_FROM "the default (set DEBFULLNAME and DEBEMAIL for another)")
endif()
message(STATUS "Package maintainer: ${DIRASSIST_MAINTAINER}, from ${DIRASSIST_MAINTAINER_FROM}")
# Rewritten only when it changes: the changelog is signed again then.
# ./dev package shows both files.
file(CONFIGURE OUTPUT ${dist_dir}/maintainer CONTENT "${DIRASSIST_MAINTAINER}\n")
file(CONFIGURE OUTPUT ${dist_dir}/maintainer-from CONTENT "${DIRASSIST_MAINTAINER_FROM}\n")
