# What `cmake --install` puts in place: the header, the shared library, and the files that let a
# host's build find them with pkg-config or find_package(x12bridge). Nothing else is installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(x12bridge PROPERTIES PUBLIC_HEADER ${CMAKE_SOURCE_DIR}/include/x12bridge.h)
target_include_directories(x12bridge INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(TARGETS x12bridge EXPORT x12bridgeTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(X12B_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/x12bridge)
install(EXPORT x12bridgeTargets NAMESPACE x12bridge:: DESTINATION ${X12B_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/x12bridgeConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/x12bridgeConfig.cmake
                              INSTALL_DESTINATION ${X12B_CMAKE_DIR})
# The C interface only grows within a major version.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/x12bridgeConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/x12bridgeConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/x12bridgeConfigVersion.cmake
        DESTINATION ${X12B_CMAKE_DIR})

# The prefix is found from the file's own place, so that `cmake --install --prefix` may choose it
# after configuration.
file(RELATIVE_PATH X12B_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" X12B_PC_PREFIX ${X12B_PC_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/x12bridge.pc.in ${CMAKE_CURRENT_BINARY_DIR}/x12bridge.pc
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/x12bridge.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
