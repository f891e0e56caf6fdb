#pragma once

// Debian's SOCI is built with Boost support, so its headers would pull in Boost to bind Boost
// types. This server binds none, and the switch only guards templates for them, so it is turned
// off here rather than adding Boost to the build.
#include <soci/soci-config.h>
#undef SOCI_HAVE_BOOST
#undef SOCI_HAVE_BOOST_DATE_TIME
#include <soci/soci.h>
