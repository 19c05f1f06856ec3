# A module is built the way it would ship: its own shared object, freestanding-style C++,
# every import left undefined and resolved from whatever host loads it.
set(TVPQ_MODULE_CXX_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics)
# A module's own functions are not replaced from outside (only its imports are), so calls
# between them may be inlined and bound directly instead of going through the PLT.
list(APPEND TVPQ_MODULE_CXX_FLAGS -fno-semantic-interposition)
# GCC may emit unique global symbols, which keep an image mapped after dlclose; a reloaded
# module must start from zeroed statics.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TVPQ_MODULE_CXX_FLAGS -fno-gnu-unique)
endif()
if(TVPQ_SANITIZE)
  # The vptr check needs RTTI, which module code does not have.
  list(APPEND TVPQ_MODULE_CXX_FLAGS -fno-sanitize=vptr)
endif()

function(tvpq_add_module name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${TVPQ_MODULE_DIR})
  target_compile_options(${name} PRIVATE ${TVPQ_MODULE_CXX_FLAGS})
  target_include_directories(${name} PRIVATE
    ${PROJECT_SOURCE_DIR}/platform/kernel/include
    ${PROJECT_SOURCE_DIR}/platform/cvx_media/include)
  target_link_libraries(${name} PRIVATE tvpq_warnings)
  set_property(GLOBAL APPEND PROPERTY TVPQ_MODULES ${name})
endfunction()
