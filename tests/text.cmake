hostkit_add_test(gstringUtil_test gstringUtil_test.cpp)
hostkit_add_test(platformThreads_test platformThreads_test.cpp)
hostkit_add_test(codePageAgreement_test codePageAgreement_test.cpp codePageSamples.h)
hostkit_add_test(cApiText_test cApiText_test.cpp)
# The pool of iconv converters is the POSIX backend's.
if(NOT WIN32)
  hostkit_add_test(iconvPool_test iconvPool_test.cpp)
  target_link_libraries(iconvPool_test PRIVATE ${CMAKE_DL_LIBS})
endif()
