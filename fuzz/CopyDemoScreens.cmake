# cmake -DFROM=<the demo's appl/mgf> -DTO=<seed folder> -P CopyDemoScreens.cmake: copies every
# screen and keyboard file of the demo's visualisations into the seed folder.
file(GLOB_RECURSE screens ${FROM}/*.scr)
file(MAKE_DIRECTORY ${TO})
foreach(screen IN LISTS screens)
  get_filename_component(name ${screen} NAME)
  file(COPY_FILE ${screen} ${TO}/demo-${name})
endforeach()
