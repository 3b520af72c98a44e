# SPDX-License-Identifier: MIT
# The project's libraries depend on each other one way only: configures the
# source tree afresh with --graphviz and fails when the link dependencies
# among the project's own targets hold a cycle, naming the targets on it.
#
#   cmake -DSOURCE_DIR=DIR -DWORK_DIR=DIR -P graph_check.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "graph_check: SOURCE_DIR and WORK_DIR are required")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}" "--graphviz=${WORK_DIR}/graph.dot"
          -DBUILD_TESTING=OFF
  RESULT_VARIABLE configured
  OUTPUT_QUIET
  ERROR_VARIABLE configure_errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "graph_check: the source tree does not configure:\n${configure_errors}")
endif()
file(STRINGS "${WORK_DIR}/graph.dot" lines)

# The project's own targets (libraries of every kind and executables; the
# libraries found on the system are drawn in other shapes), then the edges
# between two of them.
set(own_shapes octagon doubleoctagon tripleoctagon pentagon hexagon egg)
set(nodes "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*\"([^\"]+)\" \\[ label = \"([^\"]+)\", shape = ([a-z]+)")
    if(CMAKE_MATCH_3 IN_LIST own_shapes)
      list(APPEND nodes "${CMAKE_MATCH_1}")
      set("name_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endif()
  endif()
endforeach()
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*\"([^\"]+)\" -> \"([^\"]+)\"")
    set(from "${CMAKE_MATCH_1}")
    set(to "${CMAKE_MATCH_2}")
    if(from IN_LIST nodes AND to IN_LIST nodes AND NOT from STREQUAL to)
      list(APPEND "out_${from}" "${to}")
    endif()
  endif()
endforeach()
list(LENGTH nodes count)
if(count LESS 2)
  message(FATAL_ERROR "graph_check: the graph names no targets of the project (${WORK_DIR}/graph.dot)")
endif()

# Takes away, again and again, the targets that depend on none of those
# left; what cannot be taken away lies on a cycle or depends on one.
set(left ${nodes})
set(progress TRUE)
while(progress)
  set(progress FALSE)
  set(next "")
  foreach(n IN LISTS left)
    set(blocked FALSE)
    foreach(m IN LISTS "out_${n}")
      if(m IN_LIST left)
        set(blocked TRUE)
        break()
      endif()
    endforeach()
    if(blocked)
      list(APPEND next "${n}")
    else()
      set(progress TRUE)
    endif()
  endforeach()
  set(left ${next})
endwhile()
if(left)
  set(names "")
  foreach(n IN LISTS left)
    set(deps "")
    foreach(m IN LISTS "out_${n}")
      if(m IN_LIST left)
        list(APPEND deps "${name_${m}}")
      endif()
    endforeach()
    list(JOIN deps ", " deps)
    string(APPEND names "\n  ${name_${n}} -> ${deps}")
  endforeach()
  message(FATAL_ERROR "graph_check: the project's libraries depend on each other in a cycle (the targets on it and those that depend on them):${names}")
endif()
message(STATUS "graph_check: ${count} targets, no cycle")
