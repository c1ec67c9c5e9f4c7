# How the three programs are linked. Start-up is nearly all of their cost:
# the C library stays shared, so that its security updates reach them; the
# C++ library and the compiler's runtime are linked in, which spares the
# dynamic loader loading libstdc++ and binding its symbols, and --gc-sections
# drops what the programs never call (bench/startup.sh measures it). A
# distribution that wants the C++ library shared turns STATIC_LIBSTDCXX off.
# Sanitizer builds link as they must.
option(STATIC_LIBSTDCXX "Link the C++ library and the compiler's runtime into the programs" ON)

function(link_program target)
  if(SANITIZE OR FUZZ)
    return()
  endif()
  target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,--as-needed)
  if(STATIC_LIBSTDCXX)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
