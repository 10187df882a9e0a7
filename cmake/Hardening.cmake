# Compiler and linker hardening as Debian builds its packages (dpkg-buildflags with
# hardening=+all): a stack protector on functions with arrays or address-taken locals, checked
# versions of the C library's copying and formatting functions, stack clash and control-flow
# protection, position-independent executables, and a read-only relocation table resolved at
# start-up. scripts/check-package fails when a packaged program lacks any of them.
option(ORV_HARDEN "Build with the distribution's compiler and linker hardening" ON)

if(ORV_HARDEN)
  include(CheckCXXCompilerFlag)
  include(CheckPIESupported)

  # Executables are linked as PIE, libraries compiled as position-independent code.
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  add_compile_options(-fstack-protector-strong)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "ORV_HAS${flag}" have)
    check_cxx_compiler_flag(${flag} ${have})
    if(${have})
      add_compile_options(${flag})
    endif()
  endforeach()
  add_link_options(LINKER:-z,relro LINKER:-z,now)

  # The checked C library functions need the optimiser (the C library warns without it, and with
  # -Werror that stops the build), so a Debug build goes without them. The sanitizers replace the
  # same functions with their own checked ones, which the _chk versions would bypass, so their
  # builds (ORV_ASAN, ORV_TSAN, and the fuzz build, which sets its sanitizers in CMAKE_CXX_FLAGS)
  # go without them too; the other protections work together with the sanitizers.
  if(NOT ORV_ASAN AND NOT ORV_TSAN AND NOT ORV_FUZZ)
    set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
    add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
  endif()
endif()
