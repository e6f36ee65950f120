@echo off
rem Starts the practice client and this folder's own copy of Vandrel. That copy loads the
rem packet.dll beside it, which talks to the practice client only: no game client is touched.
cd /d "%~dp0"
start "Practice client" practice-client.exe
start "Vandrel" vandrel.exe
