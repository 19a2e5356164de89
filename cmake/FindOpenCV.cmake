# Finds the OpenCV modules named as COMPONENTS from Debian's per-module
# development packages (libopencv-core-dev, ...). Their CMake package
# configuration ships only with the libopencv-dev meta package, which would
# pull in every module of the library; this module needs just the ones named.
#
# Sets OpenCV_FOUND, OpenCV_INCLUDE_DIRS and OpenCV_LIBS (imported targets
# opencv_<component>).

find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)

set(OpenCV_LIBS)
set(opencv_required_vars OpenCV_INCLUDE_DIR)
foreach(component ${OpenCV_FIND_COMPONENTS})
  find_library(OpenCV_${component}_LIBRARY NAMES opencv_${component})
  list(APPEND opencv_required_vars OpenCV_${component}_LIBRARY)
  if(OpenCV_${component}_LIBRARY AND NOT TARGET opencv_${component})
    add_library(opencv_${component} UNKNOWN IMPORTED)
    set_target_properties(opencv_${component} PROPERTIES
      IMPORTED_LOCATION ${OpenCV_${component}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${OpenCV_INCLUDE_DIR})
  endif()
  list(APPEND OpenCV_LIBS opencv_${component})
endforeach()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCV REQUIRED_VARS ${opencv_required_vars})
set(OpenCV_INCLUDE_DIRS ${OpenCV_INCLUDE_DIR})
mark_as_advanced(${opencv_required_vars})
