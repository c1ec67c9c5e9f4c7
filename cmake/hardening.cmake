# The hardening that Debian's dpkg-buildflags gives under hardening=+all on
# amd64: fortify, stack protector strong, stack clash protection,
# control-flow protection, PIE, RELRO and BIND_NOW. The flags from the
# environment (`make` exports those of dpkg-buildflags when it is installed)
# come first; each feature they lack is added here, so that a build without
# dpkg-dev, or with an older dpkg-buildflags, is hardened the same way.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# Debian's compilers build position-independent executables by default, and
# dpkg-buildflags leaves it to them; another compiler is asked to.
check_cxx_source_compiles("#ifndef __PIE__\n#error\n#endif\nint main() {}" compiler_builds_pie)
if(NOT compiler_builds_pie)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  check_pie_supported()
endif()

# Fortify needs the optimizer: a Debug build goes without it.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

foreach(flag -fstack-protector-strong -Wformat -Werror=format-security)
  if(NOT CMAKE_CXX_FLAGS MATCHES "(^| )${flag}( |$)")
    add_compile_options(${flag})
  endif()
endforeach()
# These two exist only for some processors.
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "have${flag}" have)
  if(NOT CMAKE_CXX_FLAGS MATCHES "(^| )${flag}( |$)")
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
      add_compile_options(${flag})
    endif()
  endif()
endforeach()

foreach(flag -Wl,-z,relro -Wl,-z,now)
  if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "${flag}")
    add_link_options(${flag})
  endif()
endforeach()

# Debian 12's C start files carry no control-flow protection note, so the
# linker would drop the marking that all the rest of a program has. The mark
# is set for the three programs only: the tests link libraries built without
# the protection.
if(CMAKE_CXX_FLAGS MATCHES "-fcf-protection" OR have_fcf_protection)
  check_linker_flag(CXX "-Wl,-z,ibt,-z,shstk" have_cet_marking)
  if(have_cet_marking)
    set(name $<TARGET_PROPERTY:NAME>)
    list(TRANSFORM PROGRAMS REPLACE "(.+)" "$<STREQUAL:${name},\\1>" OUTPUT_VARIABLE is_program)
    list(JOIN is_program "," is_program)
    add_link_options("$<$<OR:${is_program}>:-Wl,-z,ibt,-z,shstk>")
  endif()
endif()
