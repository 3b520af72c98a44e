# Build steps of the platform library beyond its globbed sources.

# The adapter's font: code page 437 glyphs (8 x 8, 8 x 14, 8 x 16) taken from
# the installed console fonts by a small build-time tool and compiled in.
set(PC_CONSOLE_FONT_DIR /usr/share/consolefonts CACHE PATH
    "Directory of the console fonts (*-VGA8/14/16.psf.gz) the adapter's glyphs come from")
add_executable(fontgen ${CMAKE_CURRENT_LIST_DIR}/video/fontgen.cc ${CMAKE_CURRENT_LIST_DIR}/video/cp437.cpp)
target_link_libraries(fontgen PRIVATE ZLIB::ZLIB)
file(GLOB PC_CONSOLE_FONTS ${PC_CONSOLE_FONT_DIR}/*-VGA8.psf.gz ${PC_CONSOLE_FONT_DIR}/*-VGA14.psf.gz
     ${PC_CONSOLE_FONT_DIR}/*-VGA16.psf.gz)
set(PC_FONT_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/generated/vgafont.cpp)
add_custom_command(
  OUTPUT ${PC_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND fontgen ${PC_CONSOLE_FONT_DIR} ${PC_FONT_SOURCE}
  DEPENDS fontgen ${PC_CONSOLE_FONTS}
  COMMENT "Generating the adapter font from ${PC_CONSOLE_FONT_DIR}"
  VERBATIM)
target_sources(pcplat PRIVATE ${PC_FONT_SOURCE})
