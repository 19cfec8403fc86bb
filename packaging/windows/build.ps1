# Builds Tarvo on Windows and makes its installer (tarvo-<version>-win64.exe in build\windows).
# Needs: Visual Studio 2022 (C++ desktop workload, which brings CMake and Ninja), Qt 6.5 for
# MSVC 2019 64-bit with the add-ons Qt HTTP Server, Qt Multimedia, Qt PDF and Qt WebSockets,
# vcpkg, and NSIS. Run from a "x64 Native Tools" prompt:
#   powershell -File packaging\windows\build.ps1 -QtDir C:\Qt\6.5.3\msvc2019_64 -VcpkgRoot C:\vcpkg
param(
    [Parameter(Mandatory = $true)][string]$QtDir,
    [string]$VcpkgRoot = $env:VCPKG_INSTALLATION_ROOT,
    [string]$QCoroVersion = "0.10.0"
)
$ErrorActionPreference = "Stop"
$root = Resolve-Path "$PSScriptRoot\..\.."
$work = Join-Path $root "build\windows-deps"
New-Item -ItemType Directory -Force -Path $work | Out-Null

# QCoro is built against the same Qt (vcpkg's QCoro would bring a Qt of its own).
$qcoroPrefix = Join-Path $work "qcoro"
if (-not (Test-Path "$qcoroPrefix\lib\cmake\QCoro6")) {
    $src = Join-Path $work "qcoro-src"
    if (-not (Test-Path $src)) {
        git clone --depth 1 --branch "v$QCoroVersion" https://github.com/qcoro/qcoro.git $src
    }
    cmake -S $src -B "$work\qcoro-build" -G Ninja -DCMAKE_BUILD_TYPE=Release `
        -DCMAKE_PREFIX_PATH="$QtDir" -DCMAKE_INSTALL_PREFIX="$qcoroPrefix" -DUSE_QT_VERSION=6 `
        -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF -DQCORO_WITH_QML=OFF -DQCORO_WITH_QUICK=OFF `
        -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF
    if ($LASTEXITCODE) { throw "QCoro configure failed" }
    cmake --build "$work\qcoro-build" --target install
    if ($LASTEXITCODE) { throw "QCoro build failed" }
}

# The Poppins font files are fetched by the same npm call as on Linux.
$fonts = Join-Path $root "assets\fonts"
if (-not (Test-Path "$fonts\Poppins-Regular.ttf")) {
    Push-Location $work
    npm pack --silent "@expo-google-fonts/poppins@0.4.1" | Out-Null
    tar -xzf (Get-ChildItem "expo-google-fonts-poppins-*.tgz" | Select-Object -First 1).FullName
    New-Item -ItemType Directory -Force -Path $fonts | Out-Null
    foreach ($w in "300Light", "400Regular", "500Medium", "600SemiBold", "700Bold") {
        $file = Get-ChildItem -Recurse package -Filter "Poppins_$w.ttf" | Select-Object -First 1
        Copy-Item $file.FullName (Join-Path $fonts ("Poppins-" + $w.Substring(3) + ".ttf"))
    }
    Pop-Location
}

# The Material Icons font: the same file Debian ships, from the same npm package Debian packs.
$icons = Join-Path $work "MaterialIcons-Regular.ttf"
if (-not (Test-Path $icons)) {
    Push-Location $work
    npm pack --silent "material-design-icons-iconfont@6.7.0" | Out-Null
    tar -xzf (Get-ChildItem "material-design-icons-iconfont-*.tgz" | Select-Object -First 1).FullName
    Copy-Item (Get-ChildItem -Recurse package -Filter "MaterialIcons-Regular.ttf" | Select-Object -First 1).FullName $icons
    Pop-Location
}

$build = Join-Path $root "build\windows"
cmake -S $root -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release `
    -DCMAKE_TOOLCHAIN_FILE="$VcpkgRoot\scripts\buildsystems\vcpkg.cmake" `
    -DVCPKG_MANIFEST_DIR="$root\packaging\windows" -DVCPKG_TARGET_TRIPLET=x64-windows `
    -DCMAKE_PREFIX_PATH="$QtDir;$qcoroPrefix" `
    -DTARVO_MATERIAL_ICONS_TTF="$icons" `
    -DTARVO_BUILD_BENCHMARKS=OFF
if ($LASTEXITCODE) { throw "configure failed" }
cmake --build $build
if ($LASTEXITCODE) { throw "build failed" }
$env:PATH = "$QtDir\bin;$build\vcpkg_installed\x64-windows\bin;$env:PATH"
$env:QT_QPA_PLATFORM = "offscreen"
ctest --test-dir $build --output-on-failure -j 2
if ($LASTEXITCODE) { throw "tests failed" }
Push-Location $build
cpack -G NSIS
if ($LASTEXITCODE) { throw "packaging failed" }
Pop-Location
