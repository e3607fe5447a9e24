# Every outside library the engine links, each behind one imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The Debian interpreter, whose packages (Pillow, NumPy) the dependency lists
# install, runs the asset generator and the end-to-end journey; a Python of
# another installation on PATH would not see them.
find_program(PYRDON_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT PYRDON_PYTHON)
  find_program(PYRDON_PYTHON NAMES python3 REQUIRED)
endif()
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
find_package(GTest REQUIRED)
if(PYRDON_BENCH)
  find_package(benchmark REQUIRED)
endif()
